// The UCI protocol loop, beside the xboard one: protocol lines into the same engine calls (set
// up, make a move, think with limits, book, bitbases), replies in UCI form.
#pragma once

// Runs from a "uci" line (already read) to "quit" or the end of input.
void uci_loop();
