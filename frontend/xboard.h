// The xboard protocol loop; returns on "quit" or at end of input.
#pragma once

void xboard_loop();

// Set-up reset: no ponder search is due after a new position.
void reset_ponder_pending();
