// The UCI options: their table, the "uci" listing, "setoption", and the loads they make due.
#pragma once

#include <string>

#include "frontend/uci_session.h"

// Option values: a spin's value clamped to [min, max]; 0 when the text is no whole number.
int uci_spin_value(const std::string& text, int min, int max, int* value);
// "true"/"false" in any letter case; 0 for any other word.
int uci_check_value(const std::string& text, int* value);

namespace uci {

// The options' values from the settings, as the loop starts.
void start_options();
// "uci": the engine's name and every option with its default, then "uciok".
void cmd_uci();
// "setoption name <id> [value <x>]".
void cmd_setoption(const Words& w);
// Loads (again) the books and the bitbase library whose options changed, before they are used.
void apply_pending_loads();

}  // namespace uci
