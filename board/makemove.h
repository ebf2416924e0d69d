// Making and taking back moves on the one Position.
#pragma once

#include "board/position.h"

// 1 when the move was legal and is now made; 0 with the Position exactly as before.
int make_move(int from, int to, int type, int score);

// make_move of a move of the current position's generate_* list for a caller that already knows
// whether the side to move is in check (mover_in_check = in_check(pos.side)); same answers, less
// work: it does not test again what the generator guarantees.
int make_move_knowing_check(int from, int to, int type, int score, int mover_in_check);

// 1 exactly when make_move_knowing_check would answer 1 (so also for listed moves only), without
// making the move (counting leaves, futility before making).
int legal_knowing_check(int from, int to, int type, int mover_in_check);

// How many of the count moves of list make_move would accept.
int count_legal(const Move* list, int count, int mover_in_check);

// The number of legal moves of the side to move: count_legal of its whole generate_moves list,
// counted on the bitboards without a list where it can (so also the last half-move of perft).
int legal_move_count();

// The first move of the side to move's generate_moves list that make_move would accept, into
// *first: 1, or 0 (and NO_MOVE) when the side has no legal move.
int first_legal_move(Move* first);

// Undoes history[hply - 1], which must be a move made by make_move.
void take_back();

// Passes the move: the other side moves next, no en-passant square. The record at hply (always
// free, see make_move) holds the empty move and what undo_null_move restores.
void make_null_move();
void undo_null_move();
