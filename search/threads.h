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
// ... and unwind at once, their results left in the table; back when every helper is parked.
void stop_helper_searches();

// A helper's poll: its node count where the main thread can read it.
void publish_helper_nodes();
// Nodes of the current think over every thread (the helpers' as of their last poll).
long long searched_nodes();
