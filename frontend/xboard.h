// The xboard protocol loop; returns on "quit" or at end of input.
#pragma once

void xboard_loop();
