#include "board/attack.h"
int attacked(int, int) { return 0; }
int in_check(int) { return 0; }
