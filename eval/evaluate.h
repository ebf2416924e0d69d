// Static evaluation of the current position from the side to move's view.
#pragma once

#include "board/position.h"
#include "eval/thread_state.h"

// One side's material at the start: two knights, bishops and rooks and a queen, eight pawns.
constexpr int START_PIECE_MATERIAL =
    2 * (piece_value[KNIGHT] + piece_value[BISHOP] + piece_value[ROOK]) + piece_value[QUEEN];
constexpr int START_SIDE_MATERIAL = START_PIECE_MATERIAL + 8 * piece_value[PAWN];

// Phases by the material of both colours (pawns and pieces): the middlegame above MG_LIMIT (half the start total), the endgame
// below EG_LIMIT, a blend of the two halves from EG_LIMIT to MG_LIMIT. The search's material
// rules are written from these limits.
constexpr int MG_LIMIT = START_SIDE_MATERIAL;
constexpr int EG_LIMIT = 3035;
static_assert(MG_LIMIT == 4020);

// alpha and beta only steer lazy evaluation.
int evaluate(int alpha, int beta);
