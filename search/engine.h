// The engine as the front ends see it, and all they include of search/: a search started with
// limits and hooks (the sink for its reports, the input poll), stopped, taken off ponder; a new
// game, a cleared table; the report a thinking or info line is made from and the result (move,
// ponder move, where it came from, score, depth). With it come the limits (search/limits.h), the
// mate bands (search/mate.h) and the platform's clock and input test (search/clock.h,
// search/input.h), which the front ends read too. They format the values; the search's own
// variables stay its own.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/clock.h"
#include "search/input.h"
#include "search/limits.h"
#include "search/mate.h"

// What a report handed to a search's sink is of.
enum ReportKind {
    REPORT_STATE,        // the search as it stands (search_report)
    REPORT_LINE,         // a new main line with its root score: the thinking line, UCI's info line
    REPORT_ROOT_SEARCH,  // a root search ended at depth with score, inside its window or a bound
    REPORT_ROOT_MOVE,    // the root starts on a move (UCI's currmove)
};
// A root search's score against its window.
enum ReportBound { REPORT_EXACT, REPORT_LOWER, REPORT_UPPER };

// A search as it stands, read on the main thread (in a hook, or after the think).
struct SearchReport {
    int depth;          // the iteration in progress
    int seldepth;       // the deepest ply the main thread reached
    long long nodes;    // every thread's
    int time_ms;        // since the think started
    const Move* line;   // the main line as stored: a stale tail may not be legal where it stands
    int line_length;    // 0 after a root move scored from the bitbases or the table; at most MAX_PLY
    int line_number;    // with several lines (MultiPV) the one being searched, 1 for the best; else 0
    bool line_held;     // a line below the first: its report waits for the end of the iteration
    bool stopping;      // the search is unwinding: what it finds now is cut short
    ReportKind kind = REPORT_STATE;
    int score = 0;                      // REPORT_LINE, REPORT_ROOT_SEARCH: the root score
    ReportBound bound = REPORT_EXACT;   // REPORT_ROOT_SEARCH: a fail high is a lower bound
    Move move = NO_MOVE;                // REPORT_ROOT_MOVE: the move, and its number (1 for the
    int move_number = 0;                // first)
};
SearchReport search_report();
// The table's slots in use, per mille (a sample of them: not for every root move).
int table_permille();

// Where the move of a think came from: the book, the bitbases (the searched move goes into an
// ending the loaded library knows, and the search read its values), or the search alone.
enum MoveSource { MOVE_FROM_SEARCH, MOVE_FROM_BOOK, MOVE_FROM_BITBASES };

struct ThinkResult {
    Move move;      // the empty move when the root has no legal move
    Move ponder;    // the reply the main line expects, legal after move; else the empty move
    MoveSource source;
    int score = 0;  // the root score of the last main line reported (0: none, as from the book)
    int depth = 0;  // its iteration
    bool stopped_by_input = false;  // the input poll stopped the search
};

// The search threads (search/threads.cpp).
constexpr int MAX_SEARCH_THREADS = 256;
// Starts or ends helpers so that `count` threads search (clamped to 1..MAX_SEARCH_THREADS; 1:
// the main thread alone). Call it between searches. Answers the count that now searches: fewer
// than asked when the system refuses a thread.
int set_search_threads(int count);
// Threads that search, the main one included.
int search_threads();
// Back when every helper has unwound from the last search; the stop flag is then as the main
// search left it (1 until then). think, the protocol loops before each command, the table's
// resizing and clearing, and set_search_threads call it; it costs nothing when no helper runs.
void park_helpers();

// A filter of root moves: nonzero for a move the root may search.
using RootMoveFilter = int (*)(const Move& move);

// The move the table holds for the root: after a fail high the move that cut off, after a fail
// low the best of the moves that failed; the empty move when it holds none.
Move root_table_move();

// ---- The calls a front end makes (search/engine.cpp).

// What one search hands its front end and asks of it; every member may be left empty.
struct SearchHooks {
    // The sink: every report of the search (a new main line, a root search ended, a root move
    // begun), on the main thread; the front end formats the value.
    void (*report)(const SearchReport& report) = nullptr;
    // The input poll, whatever the protocol: 1 when a waiting line must stop the search (the
    // protocol may read lines here and keep them). Empty: the platform's test, input_available.
    int (*input_waiting)() = nullptr;
    // The root searches only the moves this accepts (a GUI's "searchmoves"); empty: every move.
    RootMoveFilter allowed = nullptr;
};

// Searches the current position under the limits, on the calling thread with the helpers
// beside it, until a limit is met, the poll says input waits, or engine_stop; the hooks hold for
// this search only (those set before come back after it). The book is asked first when the
// limits' mode is MODE_THINK. The answer's move is the empty move only when the root has none.
ThinkResult engine_search(const SearchLimits& limits, const SearchHooks& hooks);

// From a hook of the search in progress: it ends as soon as every thread sees the stop.
void engine_stop();
// From a hook of a MODE_PONDER search in progress: it goes on as the engine's own move under
// these limits (a level's cap applied), their times counted from now.
void engine_ponderhit(const SearchLimits& limits);
// The limits of the search in progress, or of the last one (the sinks read the mode).
const SearchLimits& engine_limits();

// The transposition table and the evaluation cache back to empty (a GUI's "Clear Hash"): fast
// at every size, since pages never written are left to the system. Every set-up does it too.
void engine_clear();
// What a new game forgets: the tables, as engine_clear (the killers and the history start again
// with every search).
void engine_new_game();

// The transposition table: the bytes of one entry, and a table of `entries` of them (1 when the
// memory is had; else 0 and the table stays as it was); engine_free_table at shutdown.
int table_entry_bytes();
int engine_set_table(std::uint32_t entries);
void engine_free_table();

// The lines a search reports (a GUI's MultiPV), 1 to MAX_LINES; set between searches.
constexpr int MAX_LINES = 256;
extern int multipv_lines;

// A mate score as the protocols show it: whether the score is one, and the moves to the mate
// (N > 0 mates in N, N <= 0 is mated in -N).
constexpr bool shown_as_mate(int score) { return score > MATE_SHOWN_BOUND || score < -MATE_SHOWN_BOUND; }
constexpr int moves_to_mate(int score) { return score > 0 ? (MATE - score + 1) / 2 : -((MATE + score + 1) / 2); }
