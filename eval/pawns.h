// Pawn structure: the per-evaluation board scan and the structure terms of each pawn.
#pragma once

// Row of each colour's rearmost pawn per file, at index file + 1 (0 and 9 are the missing
// neighbours of the a- and h-file). White: largest row, 0 when none. Black: smallest row, 7
// when none. Rebuilt by build_pawn_ranks on every full evaluation.
extern int pawn_rank[2][10];

// Every occupied square in increasing square order; rebuilt by build_pawn_ranks.
extern int piece_list[64];
extern int piece_list_count;

constexpr int NO_WHITE_PAWN_ROW = 0;
constexpr int NO_BLACK_PAWN_ROW = 7;

void build_pawn_ranks();

// Structure term of the pawn on s for its own colour.
int pawn_eval_mg(int s);
int pawn_eval_eg(int s);

// Middlegame penalty of an unmoved d- or e-pawn (0 for any other pawn).
int centre_pawn_penalty(int s);

// Unmoved d- and e-pawns blocked by a piece; adds to out[colour].
void blocked_center_pawns(int out[2]);
