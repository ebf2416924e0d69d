// Helper threads of the search: they search the main thread's root with the same limits and
// share only the transposition table (each keeps its own board, ordering tables, evaluation
// cache and pawn table), so that their results reach the main thread's search through it. The
// main thread alone reads input, watches the clock, prints and decides the move.
#pragma once

#include <atomic>

#include "board/position.h"
#include "search/engine.h"
#include "search/thread_state.h"

// The thread count and park_helpers, which the front ends use too, are declared in
// search/engine.h.

// helper_index (0 on the main thread, 1.. on the helpers) and the helper's own records:
// search/thread_state.h.

// think on the main thread: the helpers start on the current position (deepest: the iteration
// limit; engine_side: the limits' side the engine plays) ...
void start_helper_searches(int deepest, int engine_side);
// ... and unwind, their results left in the table. The main thread does not wait for them: its
// move goes out at once, and park_helpers waits before anything that they read changes.
void stop_helper_searches();
// The helpers' node counts back to 0, for a think that searches without them.
void clear_helper_nodes();

// Whether helper `index` (1..) passes over the iteration of `depth` plies at game ply `game_ply`:
// the helpers skip iterations in blocks of 1 to 4 depths at phases of their own, so that at any
// moment they are spread over several depths instead of all searching the main thread's one.
bool helper_skips_iteration(int index, int depth, int game_ply);

// A helper's finished iteration (its score inside the window), its line in pv row 0. One of the
// iteration limit ends the search: stop_flag is set, and as the helpers park it is restored to
// what a search that ran to its end leaves (unless input stopped the main thread).
void record_helper_iteration(int depth, int score, int deepest);
// The main thread, its own iterations done: when a helper finished one deeper than `depth`, the
// deepest such line goes into pv row 0 and its depth is answered (its score in *score); else 0.
int take_deeper_helper_result(int depth, int* score);

// A helper's poll: its node count where the main thread can read it.
void publish_helper_nodes();
// Nodes of the current think over every thread (the helpers' as of their last poll).
long long searched_nodes();

#ifdef BRENVIK_SEARCH_STATS
// A measurement build (cmake -DBRENVIK_SEARCH_STATS=ON) counts per thread what the threads share
// and repeat, and writes the sums over the program's searches to stderr as it exits. Table slots
// then also hold who stored them: the searched tree stays the same.
struct SearchStats {
    long long nodes = 0;
    long long probes = 0, hits = 0;
    long long deep_hits[3] = {};  // deep enough for the score, stored by: itself, main thread, another helper
    long long stores = 0, refused = 0;  // refused: the slot held a greater draft
    long long over_other_thread = 0, over_other_position = 0;  // stores over a used slot
    long long by_depth[7] = {};  // a helper's nodes by its iteration minus the main thread's, -3..+3
    long long sorted_nodes = 0;  // of the current think, already in by_depth
};
// The main thread's iteration in progress, for the helpers' by_depth.
extern std::atomic<int> main_iteration;
// A thread's counts of a finished search into the program's sums.
void add_search_stats();
// The owner mark of a store (the thread, counted from 1) and its class for a prober.
inline int stats_owner_mark() { return helper_index + 1; }
inline int stats_owner_class(int mark) {
    return mark - 1 == helper_index ? 0 : mark == 1 ? 1 : 2;
}
#endif
