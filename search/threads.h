// Helper threads of the search: they search the main thread's root with the same limits and
// share only the transposition table (each keeps its own board, ordering tables, evaluation
// cache and pawn table), so that their results reach the main thread's search through it. The
// main thread alone reads input, watches the clock, prints and decides the move.
#pragma once

#include "board/position.h"

constexpr int MAX_SEARCH_THREADS = 256;

// 0 on the main (protocol) thread, 1.. on the helpers.
extern PER_THREAD int helper_index;

// Starts or ends helpers so that `count` threads search (clamped to 1..MAX_SEARCH_THREADS; 1:
// the main thread alone). Call it between searches. Answers the count that now searches: fewer
// than asked when the system refuses a thread.
int set_search_threads(int count);
// Threads that search, the main one included.
int search_threads();

// think on the main thread: the helpers start on the current position (deepest: the iteration
// limit; engine_side: computer_side as the search starts) ...
void start_helper_searches(int deepest, int engine_side);
// ... and unwind, their results left in the table. The main thread does not wait for them: its
// move goes out at once, and park_helpers waits before anything that they read changes.
void stop_helper_searches();
// Back when every helper has unwound from the last search; the stop flag is then as the main
// search left it (1 until then). think, the protocol loops before each command, the table's
// resizing and clearing, and set_search_threads call it; it costs nothing when no helper runs.
void park_helpers();

// A helper's poll: its node count where the main thread can read it.
void publish_helper_nodes();
// Nodes of the current think over every thread (the helpers' as of their last poll).
long long searched_nodes();
