// The quiescence search: captures (every move in check) until the position is quiet.
#pragma once

#include "board/position.h"

// Fail-hard score of the current position from the side to move's view.
int quiesce(int alpha, int beta);
// quiesce for a caller that knows check = in_check(pos.side) already.
int quiesce_knowing_check(int alpha, int beta, int check);

// How far a capture must lift the stand-pat score (alpha raised by eval) to be tried; 0 in
// endgames (material: material_sum()).
int quiesce_margin(int alpha, int eval, int material);
// 1 when a capture is skipped outside check: judged bad, or its victim is worth no more than
// the margin (en passant counts 0). Promotions are never skipped.
int quiesce_skips(const Move& move, int margin);
