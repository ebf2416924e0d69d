#include "frontend/xboard.h"
void xboard_loop() {}
