#include "board/result.h"
void check_game_result(int, const Move*) {}
