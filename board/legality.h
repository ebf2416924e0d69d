// Whether a set-up text shows a position that a game could reach, checked before the set-up
// so that a refused text changes nothing (board, tables, game).
#pragma once

// 1 when the compact text (as setup_position reads it) has one king of each colour, at most 16
// men and 8 pawns a side, no more promoted pieces than missing pawns, no pawn on the first or
// last rank, and the side not to move not in check; else 0.
int setup_text_is_legal(const char* text);
