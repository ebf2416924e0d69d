#include "frontend/xboard.h"
void xboard_loop() {}
void reset_ponder_pending() {}
