// Pseudo-legal move generation with ordering scores; lists are callers' arrays of MAX_MOVES.
#pragma once

#include "board/ordering_bands.h"
#include "board/position.h"

// All pseudo-legal moves of the side to move, scored for the main search.
int generate_moves(Move* list);

// With the side to move in check, the moves of generate_moves that may answer it (may_evade with
// these answer squares), scored as in the full list; a piece's moves may come in another order
// (a promotion's four in theirs). -1 when the full list might hold more moves than a list does.
int generate_check_answers(Move* list, Bitboard answers);

// Captures, queen promotions and en-passant captures, scored for the quiescence search.
int generate_captures(Move* list);

// Move type of a coordinate move text such as "e7e8q"; 0 for an ordinary move.
int move_type_from_text(int from, int to, const char* text);

// The search owns the killer, mate-killer and history tables (indexed by ply, `plies` entries,
// and by [from][to]); it hands them to the generator once so that the board needs none of its
// headers. Until then, and for a ply outside the tables, every entry reads as zero.
void use_ordering_tables(const Move* mate_killer, const Move* killer1, const Move* killer2,
                         const int (*history_score)[64], int plies);

// 1 when castling is played in the current variant ("normal" or "fischerandom").
int variant_has_castling();
