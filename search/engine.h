// What the front ends use of a search besides its limits (search/limits.h): the input poll, the
// report a thinking or info line is made from, think and its result, the hooks, the table's root
// move. They format the values; the search's own variables stay its own.
#pragma once

#include "board/position.h"
#include "search/limits.h"

// 1 when waiting input stopped the last search (the line is still unread, or kept by the
// protocol's poll). Cleared by think.
extern int stopped_by_input;

// The poll's view of standard input: 1 when a line is waiting that the search must stop for.
// The default is the platform's test; a protocol that reads lines while it searches (UCI, xboard's
// analysis) puts its own reader here, and tests a fake.
extern int (*poll_input_waiting)();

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
};
SearchReport search_report();
// The table's slots in use, per mille (a sample of them: not for every root move).
int table_permille();

// Where the move of a think came from.
enum MoveSource { MOVE_FROM_SEARCH, MOVE_FROM_BOOK };

struct ThinkResult {
    Move move;      // the empty move when the root has no legal move
    Move ponder;    // the reply the main line expects, legal after move; else the empty move
    MoveSource source;
};

// A search of the current position with search_limits as set: the move to play, or the empty
// move when the root has no legal move. Asks the book first when the book may be used. The
// helper threads (search/threads.h) search beside it.
Move think();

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

// The hooks the front ends set (nullptr: none). The thinking line's sink: the search's report
// and the root score of a new main line (search/think.h print_thinking_line).
extern void (*thinking_line_writer)(const SearchReport& report, int score);
// Called, when set, after every root search with its depth in plies, window and result; tests
// follow the aspiration windows through it.
extern void (*root_search_observer)(int depth, int alpha, int beta, int score);
// Called, when set, as the root starts on each legal move, with its number (1 for the first).
extern void (*root_move_observer)(const Move& move, int number);

// When set, the root searches only the moves it accepts (a GUI's "searchmoves"); every other
// node is untouched. Each search thread has its own: helpers start with the main thread's.
using RootMoveFilter = int (*)(const Move& move);
extern PER_THREAD RootMoveFilter root_move_allowed;

// think with where its move came from and the reply it expects.
ThinkResult think_result();

// The move the table holds for the root: after a fail high the move that cut off, after a fail
// low the best of the moves that failed; the empty move when it holds none.
Move root_table_move();
