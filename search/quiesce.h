// The quiescence search: captures (every move in check) until the position is quiet.
#pragma once

// Fail-hard score of the current position from the side to move's view.
int quiesce(int alpha, int beta);
