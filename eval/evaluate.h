// Static evaluation of the current position from the side to move's view.
#pragma once

// alpha and beta only steer lazy evaluation.
int evaluate(int alpha, int beta);

// Sum of both colours' pawn and piece material; set by every evaluation and by the search.
extern int total_material;

// 1 lets evaluate answer alpha or beta from material alone; set by think (1 at its start,
// recomputed after each iteration). 0 until the first search.
extern int lazy_eval_allowed;

// Material of each colour when the search began, copied by think; the trade-down bonus compares
// against them. 0 until the first search, so that no trade-down bonus occurs.
extern int root_pawn_material[2];
extern int root_piece_material[2];
