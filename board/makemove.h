// Making and taking back moves on the one Position.
#pragma once

#include "board/position.h"

// 1 when the move was legal and is now made; 0 with the Position exactly as before.
int make_move(int from, int to, int type, int score);

// make_move for a caller that already knows whether the side to move is in check
// (mover_in_check = in_check(pos.side) in the current position); same answers, less work.
int make_move_knowing_check(int from, int to, int type, int score, int mover_in_check);

// 1 exactly when make_move_knowing_check would answer 1, without making the move (counting
// leaves).
int legal_knowing_check(int from, int to, int type, int mover_in_check);

// How many of the count moves of list make_move_knowing_check would accept.
int count_legal(const Move* list, int count, int mover_in_check);

// count_legal of the whole generate_moves list of the side to move, counted on the bitboards
// without a list (the last half-move of perft).
int legal_move_count();

// Undoes history[hply - 1], which must be a move made by make_move.
void take_back();

// Passes the move: the other side moves next, no en-passant square. The record at hply (always
// free, see make_move) holds the empty move and what undo_null_move restores.
void make_null_move();
void undo_null_move();
