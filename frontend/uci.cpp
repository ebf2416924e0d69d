#include "frontend/uci.h"

#include <cstdio>
#include <string>

#include "board/config.h"
#include "book/message.h"
#include "frontend/operations.h"
#include "frontend/settings.h"
#include "frontend/uci_go.h"
#include "frontend/uci_options.h"
#include "frontend/uci_session.h"
#include "search/engine.h"

namespace {

using namespace uci;

// The books' and the bitbase loader's lines: a load result is an info string; the book-move
// mark is xboard's, and this loop says "info string book move" itself.
void say_uci_book_line(BookLineKind kind, const char* text) {
    if (kind == BOOK_STATUS_LINE) info_string(text, "");
}

void cmd_ucinewgame() {
    engine_new_game();
    forget_game();
}

// Carries out one line; 1 when the loop must end.
int run_line(const std::string& line) {
    // Helpers still unwinding from the last search are done before a command changes anything.
    park_helpers();
    const Words w = split(line);
    if (w.empty()) return 0;
    const std::string& c = w[0];
    // Options sent in a row load the books and the bitbases once, before the next other command
    // (none for "quit": nothing would use them).
    if (c != "setoption" && c != "quit") apply_pending_loads();
    if (c == "uci") cmd_uci();
    else if (c == "isready") std::printf("readyok\n");
    else if (c == "setoption") cmd_setoption(w);
    else if (c == "ucinewgame") cmd_ucinewgame();
    else if (c == "position") cmd_position(w);
    else if (c == "go") cmd_go(w);
    else if (c == "quit") return 1;
    // "stop" and "ponderhit" with no search running, "debug", "register" and unknown words:
    // nothing to do.
    return quit_requested;
}

}  // namespace

void uci_loop() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Ends the console prompt's line, so that the first protocol line starts a line of its own.
    std::printf("\n");
    start_options();
    book_line_writer = say_uci_book_line;
    set_search_threads(settings.threads);
    cmd_uci();
    // The books and the bitbase library before the first command: no search waits for them.
    apply_pending_loads();

    std::string line;
    while (next_line(line)) {
        if (run_line(line)) break;
    }
    // The end of input or "quit": the helper threads go with the loop.
    set_search_threads(1);
    book_line_writer = print_book_line;
}
