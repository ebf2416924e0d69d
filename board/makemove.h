// Making and taking back moves on the one Position.
#pragma once

// 1 when the move was legal and is now made; 0 with the Position exactly as before.
int make_move(int from, int to, int type, int score);

// Undoes history[hply - 1], which must be a move made by make_move.
void take_back();
