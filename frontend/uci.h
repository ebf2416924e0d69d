// The UCI protocol loop, beside the xboard one: protocol lines into the same engine calls (set
// up, make a move, think with limits, book, bitbases), replies in UCI form.
#pragma once

#include <string>

#include "board/position.h"

// Runs from a "uci" line (already read) to "quit" or the end of input.
void uci_loop();

// Option values: a spin's value clamped to [min, max]; 0 when the text is no whole number.
int uci_spin_value(const std::string& text, int min, int max, int* value);
// "true"/"false" in any letter case; 0 for any other word.
int uci_check_value(const std::string& text, int* value);

// Score as UCI shows it: "cp N", or "mate N" counted in moves (negative when being mated).
std::string uci_score_text(int score);
