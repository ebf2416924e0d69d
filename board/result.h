// Announces the end of a game (mate, stalemate, repetition, fifty moves, material).
#pragma once

#include "board/position.h"

// list holds the count moves generate_moves produced for the current position.
void check_game_result(int count, const Move* list);
