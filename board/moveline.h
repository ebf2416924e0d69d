// Whether a line of moves can be played from the current position, move by move.
#pragma once

#include "board/position.h"

// The number of moves at the start of line[0..length) that are legal one after the other from
// the current position (each one among the generated moves of the position it is played in,
// not leaving its own king in check). The position is left as it was. A principal variation
// kept from an earlier search may hold a stale tail: it is shown only up to this length.
int legal_line_length(const Move* line, int length);

// Whether the move is legal in the current position (the position is left as it was).
inline int move_is_legal_here(const Move& move) { return legal_line_length(&move, 1) == 1; }
