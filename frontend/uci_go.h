// "go" and its limits: the search under the GUI's clock, the input read while it runs, the info
// lines it writes and the bestmove that ends it.
#pragma once

#include <string>

#include "frontend/uci_session.h"

// Score as UCI shows it: "cp N", or "mate N" counted in moves (negative when being mated).
std::string uci_score_text(int score);

namespace uci {

// Set by "quit" or the end of input while a search ran: the loop ends after it.
extern int quit_requested;

// "go ...": searches and answers "bestmove".
void cmd_go(const Words& w);

}  // namespace uci
