// The UCI notation of the engine's options (frontend/options.h): the "uci" listing and
// "setoption".
#pragma once

#include "frontend/uci_session.h"

namespace uci {

// The books and the bitbase library to be loaded before the first command.
void start_options();
// "uci": the engine's name and every option with its default, then "uciok".
void cmd_uci();
// "setoption name <id> [value <x>]".
void cmd_setoption(const Words& w);
// Loads (again) the books and the bitbase library whose options changed, before they are used.
void apply_pending_loads();

}  // namespace uci
