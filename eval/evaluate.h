// Static evaluation of the current position from the side to move's view.
#pragma once

// alpha and beta only steer lazy evaluation.
int evaluate(int alpha, int beta);

// Sum of both colours' pawn and piece material; set by every evaluation and by the search.
extern int total_material;
