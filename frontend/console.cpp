#include "frontend/console.h"

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/report.h"
#include "frontend/bench.h"
#include "frontend/lines.h"
#include "frontend/numbers.h"
#include "frontend/operations.h"
#include "frontend/output.h"
#include "frontend/startup.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "search/engine.h"

namespace {

constexpr int KEEP_GOING = -1;

int position_set_up = 0;  // set by every set-up through mark_position_set_up

const char* skip_blanks(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

const char* skip_word(const char* p) {
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The text after the command word, without surrounding blanks, copied into out.
void arguments_of(const char* line, char* out) {
    const char* p = skip_blanks(skip_word(skip_blanks(line)));
    std::size_t n = std::strlen(p);
    while (n > 0 && std::isspace(static_cast<unsigned char>(p[n - 1]))) --n;
    std::memcpy(out, p, n);
    out[n] = '\0';
}

// Sets up an ordinary FEN; Chess960 when its castling field names files, read in the "HAha"
// notation. Prints a message and answers 0 (position unchanged) when the text is no usable FEN
// or shows a position no game can reach.
int set_up_console_fen(const char* fen) {
    int chess960 = 0;
    switch (set_up_fen(fen, 0, "HAha", &chess960)) {
    case SET_UP_BROKEN_FEN:
        std::printf("Malformed FEN: %s\n", fen);
        return 0;
    case SET_UP_UNREACHABLE:
        std::printf("Illegal position: %s\n", fen);
        return 0;
    default:
        return 1;
    }
}

// A whole word of an optional sign and digits; saturates at the int range.
int parse_depth_word(const char* begin, const char* end, int* value) {
    const char* after = nullptr;
    int v = 0;
    if (!read_clamped_int(begin, INT_MIN, INT_MAX, &v, &after) || after != end) return 0;
    *value = v;
    return 1;
}

// Subtrees of at most this depth are counted in one go; between them a long count (a depth
// estimated beyond PERFT_LONG_COUNT nodes) looks for input and stops at a typed line (read at
// the next prompt, as after a search of bench) or at the end of input. Shorter counts always
// finish, so a script's ordinary counts are never cut by the lines that follow them.
constexpr int PERFT_POLL_DEPTH = 3;
constexpr double PERFT_LONG_COUNT = 1e9;
enum { PERFT_RUNNING, PERFT_STOPPED_BY_LINE, PERFT_STOPPED_BY_END };
int perft_long_count;
int perft_stopped;

void poll_perft_input() {
    if (!perft_long_count || perft_stopped || !input_available()) return;
    // One character tells a typed line from the end of input; it goes back for the prompt.
    const int c = std::fgetc(stdin);
    if (c == EOF) {
        perft_stopped = PERFT_STOPPED_BY_END;
        return;
    }
    std::ungetc(c, stdin);
    perft_stopped = PERFT_STOPPED_BY_LINE;
}

std::uint64_t stoppable_perft(int depth) {
    if (depth <= PERFT_POLL_DEPTH) {
        poll_perft_input();
        return perft_stopped ? 0 : perft(depth);
    }
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    std::uint64_t total = 0;
    for (int i = 0; i < count && !perft_stopped; ++i) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        total += stoppable_perft(depth - 1);
        take_back();
    }
    return total;
}

void print_perft_report(int depth) {
    std::printf("Performance Test\n");
    std::printf("Ply\tSeconds\tNodes\n");
    perft_stopped = PERFT_RUNNING;
    std::uint64_t previous[2] = {1, 1};  // counts of the last two depths
    for (int d = 0; d <= depth; ++d) {
        const double estimate = static_cast<double>(previous[1]) * previous[1] / previous[0];
        perft_long_count = d >= 2 && estimate > PERFT_LONG_COUNT;
        int start = read_clock();
        std::uint64_t n = stoppable_perft(d);
        int elapsed = clock_elapsed(start);
        if (perft_stopped) {
            std::printf("%d:\tstopped by %s\n", d, perft_stopped == PERFT_STOPPED_BY_END ? "the end of input" : "input");
            return;
        }
        previous[0] = previous[1];
        previous[1] = n > 0 ? n : 1;
        std::printf("%d:\t%d\t%" PRIu64 "\n", d, elapsed / 1000, n);
        std::fflush(stdout);
    }
}

// "perft [N] [fen]"
int cmd_perft(const char* line) {
    char args[LINE_SIZE];
    arguments_of(line, args);
    int depth = PERFT_DEFAULT_DEPTH;
    const char* fen = args;
    const char* word_end = skip_word(args);
    if (word_end != args && parse_depth_word(args, word_end, &depth)) fen = skip_blanks(word_end);

    if (*fen) {
        if (!set_up_console_fen(fen)) return KEEP_GOING;
    } else {
        set_variant("normal");
        setup_position(START_POSITION);
    }

    if (depth > PERFT_MAX_DEPTH) {
        std::printf("perft: depth %d is too deep, counting to %d\n", depth, PERFT_MAX_DEPTH);
        depth = PERFT_MAX_DEPTH;
    }

    std::printf("variante = %s\n", pos.variant);
    print_perft_report(depth);
    return KEEP_GOING;
}

// The FEN after the command word set up, else the current position (the initial one before any
// set-up). Answers 0, after the message, when the text is no usable FEN.
int position_from_arguments(const char* line) {
    char fen[LINE_SIZE];
    arguments_of(line, fen);
    if (*fen) {
        if (!set_up_console_fen(fen)) return 0;
    } else if (!position_set_up) {
        set_variant("normal");
        setup_position(START_POSITION);
    }
    return 1;
}

// "eval [fen]"
int cmd_eval(const char* line) {
    if (position_from_arguments(line)) print_eval_report();
    return KEEP_GOING;
}

// "book [fen]": the moves of every loaded book. The books are loaded on first use, as xboard
// mode would load them.
int cmd_book(const char* line) {
    if (!position_from_arguments(line)) return KEEP_GOING;
    if (!book_loaded) reload_books();
    print_book_moves();
    return KEEP_GOING;
}

int cmd_bench(const char*) {
    run_bench();
    return KEEP_GOING;
}

int cmd_test(const char*) {
    run_test();
    return KEEP_GOING;
}

int cmd_help(const char*);

int cmd_quit(const char*) {
    shutdown_engine();
    return 0;
}

int cmd_xboard(const char*) {
    xboard_loop();
    shutdown_engine();
    return 0;
}

int cmd_uci(const char*) {
    uci_loop();
    shutdown_engine();
    return 0;
}

struct ConsoleCommand {
    const char* word;
    int (*run)(const char* line);
    bool blank_line_after;
    const char* help;  // what "help" says of it
};

const ConsoleCommand commands[] = {
    {"quit", cmd_quit, false, "quit - Exit the program"},
    {"perft", cmd_perft, true, "perft [N] [fen] - Leaf counts for depths 0..N (5 when left out) from the start position or the FEN"},
    {"bench", cmd_bench, true,
     "bench - Search the bench position for up to 3 minutes (a typed line stops it) and print the speed"},
    {"test", cmd_test, true, "test - Search the 25 test positions, up to 20 seconds each"},
    {"xboard", cmd_xboard, false, "xboard - Switch to the xboard protocol"},
    {"uci", cmd_uci, false, "uci - Switch to the UCI protocol"},
    {"help", cmd_help, false, "help - List the commands"},
    {"eval", cmd_eval, true, "eval [fen] - Evaluation report of the FEN or the current position"},
    {"book", cmd_book, true, "book [fen] - The moves of every loaded book for the FEN or the current position"},
};

// Every command of the table, so that none is left out.
int cmd_help(const char*) {
    std::printf("\n");
    for (const ConsoleCommand& c : commands) std::printf("%s\n", c.help);
    std::printf("An empty line repeats the previous command.\n");
    std::printf("\n");
    return KEEP_GOING;
}

}  // namespace

void mark_position_set_up() { position_set_up = 1; }

int run_console_line(const char* line) {
    char word[LINE_SIZE];
    if (!first_word(line, word)) return KEEP_GOING;
    for (const ConsoleCommand& c : commands) {
        if (std::strcmp(c.word, word) != 0) continue;
        int status = c.run(line);
        if (status == KEEP_GOING && c.blank_line_after) std::printf("\n");
        return status;
    }
    return KEEP_GOING;  // unknown words are ignored
}

int console_loop() {
    char line[LINE_SIZE];
    char last[LINE_SIZE] = "";  // the last line with a word; an empty line runs it again
    for (;;) {
        std::printf("brenvik> ");
        std::fflush(stdout);
        const int read = read_input_line(line, sizeof line);
        if (read == LINE_END_OF_INPUT) return 0;
        char word[LINE_SIZE] = "";
        if (read == LINE_TOO_LONG) {
            // Refused whole: neither run nor kept for an empty line to repeat.
            first_word(line, word);
            std::printf("Error (line too long): %s\n", word);
            continue;
        }
        if (first_word(line, word)) std::memcpy(last, line, sizeof last);
        int status = run_console_line(last);
        if (status != KEEP_GOING) return status;
        std::fflush(stdout);
        end_if_output_failed();
    }
}
