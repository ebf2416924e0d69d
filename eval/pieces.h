// Mobility and activity of knights, bishops, rooks and queens; bad and trapped bishops.
#pragma once

#include "board/position.h"
#include "eval/count.h"
#include "eval/king.h"
#include "eval/pawns.h"

// square_color of the square of colour c's bishop, for a side with exactly one; the bad-bishop
// and bishop-ending rules read it.
inline int lone_bishop_color(int c) { return square_color(first_square(pos.piece_bb[c][BISHOP])); }

// Empty squares a piece on s reaches (rays stop at the first piece, which is not counted).
int knight_mobility(int s);
int bishop_mobility(int s);
int rook_mobility(int s);
int queen_mobility(int s);

// Per-piece terms besides the piece-square table, for the colour of the piece on s; they read
// the pawn ranks of the last build_pawn_ranks.
int knight_mg(int s);
int bishop_mg(int s);
int rook_mg(int s);
int rook_eg(int s);
int queen_mg(int s);

// Knight outpost part of knight_mg: 0, v or 2v.
int knight_outpost(int s);

// Whole-board terms; they add to out[colour].
void bad_bishops(int out[2]);
void trapped_bishops(int out[2]);

// One phase's sums over the knights, bishops, rooks, queens and kings of each colour: their
// piece-square values, their terms above, and (middlegame) the kings' corner bonus and shelter.
struct PieceSums {
    int pst[2];
    int pieces[2];
    int king[2];
};

// The sums of the middlegame (MG) or endgame (EG) half, or of both, with the ranks and shelter
// of `pawns`; each piece's reach is found once for both. The middlegame also fills `maps`.
template <bool MG, bool EG>
void piece_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps);
// The same compiled for the population-count instruction (eval/count.h): only where
// popcnt_copy_usable.
template <bool MG, bool EG>
BRENVIK_POPCNT_TARGET void piece_terms_popcnt(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps);

// The attack maps of the current position, as the middlegame piece terms find them.
AttackMaps attack_maps();
