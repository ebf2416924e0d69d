#include "board/makemove.h"
int make_move(int, int, int, int) { return 0; }
void take_back() {}
