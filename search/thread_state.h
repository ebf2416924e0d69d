// Everything a search thread keeps for itself on the search floor, with what sets or resets it,
// and below it the state that all threads share, with its writer. Each thread has its own copy
// of every PER_THREAD variable (the board's: board/thread_state.h; the evaluation's:
// eval/thread_state.h); a helper starts with zeroed ones and the initial values given here.
// One thread's state is thus spread over three headers, one per floor, since no floor may
// include upward; on Linux each variable is reached at a fixed offset from the thread pointer
// (board/per_thread.h), as cheaply as a global, with no object handed down the hot functions.
#pragma once

#include <atomic>

#include "board/position.h"
#include "eval/thread_state.h"
#include "search/engine.h"
#include "search/limits.h"

// Iterations of one think: depths 1 .. MAX_SEARCH_DEPTH.
constexpr int MAX_ITERATIONS = MAX_SEARCH_DEPTH + 1;

// ---- Reset by think at the start of each search (prepare_thread_search, on every thread) ----
// This thread's nodes of the current think. (search/timecontrol.cpp)
extern PER_THREAD long long nodes;
// Deepest ply a node of the current think has reached, quiescence included. (search/search.cpp)
extern PER_THREAD int sel_depth;
// Killers by ply: the newest quiet move that cut off, the previous one, and the last move of any
// kind that cut off with a mate score; history by [from][to] (sum of whole-ply depths at which
// the move raised alpha) and its largest entry since the last clear or halving. Zeroed by
// clear_ordering_tables, which hands them to the generator. (search/ordering.cpp)
extern PER_THREAD Move killer1[MAX_PLY];
extern PER_THREAD Move killer2[MAX_PLY];
extern PER_THREAD Move mate_killer[MAX_PLY];
extern PER_THREAD int history_score[64][64];
extern PER_THREAD int history_max;
// Row ply: best line from the node at that ply, from column ply. Row 0 is the main line; the
// hint command reads pv[0][0]. Zeroed by clear_ordering_tables. (search/ordering.cpp)
extern PER_THREAD Move pv[MAX_PLY][MAX_PLY];
// One past the last valid column of each row: set by each node as it starts, never cleared.
extern PER_THREAD int pv_length[MAX_PLY];
// 1 while the node lies on the previous iteration's main line: set at each iteration's start,
// updated by sort_pv. (search/ordering.cpp)
extern PER_THREAD int follow_pv;
// Deepest ply at which a node still looks at moves: set by each think from the room left in the
// game's history (DEEPEST_PLY at most). (search/search.cpp)
extern PER_THREAD int search_ply_limit;
// Plies of the iteration in progress, and [d + 1]: the result of the last search at depth d; set
// as each iteration starts and ends. (search/think.cpp)
extern PER_THREAD int iteration_depth;
extern PER_THREAD int iteration_score[MAX_ITERATIONS + 1];
// The clock polls (search/timecontrol.cpp), started by start_poll_clock: nodes between clock
// readings (1 at the start, then doubled or halved by the readings); the count before the next
// multiple of that step the node count last took, and the step less one (set by the node count,
// reset by a change of step); the clock readings at the last poll and at the last step.
extern PER_THREAD int poll_step;
extern PER_THREAD long long poll_before;
extern PER_THREAD long long poll_span;
extern PER_THREAD int last_poll_time;
extern PER_THREAD int last_clock_reading;

// ---- Kept between searches ----
// Depth handed to the most recent null-move search anywhere in the tree; the table's probes get
// it (probe_hash's null_draft). Never reset: each null move sets it. (search/search.cpp)
extern PER_THREAD int null_depth;
// When set, the root searches only the moves it accepts (a GUI's "searchmoves"); every other
// node is untouched. engine_search sets the main thread's from its hooks for that search (MultiPV
// narrows it line by line); a helper takes the main thread's at each search. (search/search.cpp)
extern PER_THREAD RootMoveFilter root_move_allowed;
// 0 on the main thread, 1.. on the helpers: set as a helper starts, for its life.
// (search/threads.cpp)
extern PER_THREAD int helper_index;
// A helper's own record (its published node count, its deepest finished iteration) and the
// node count's slot in it: set as the helper starts; nullptr on the main thread.
// (search/threads.cpp)
struct SearchHelper;
extern PER_THREAD SearchHelper* own_helper;
extern PER_THREAD std::atomic<long long>* node_count_slot;
#ifdef BRENVIK_SEARCH_STATS
// A measurement build's counts, added to the program's sums after each search (search/threads.h).
struct SearchStats;
extern PER_THREAD SearchStats search_stats;
#endif

// ---- Shared by all threads (one copy), with who writes it ----
// search_limits (search/timecontrol.h): engine_search, from the front end's limits, before
//   think; the helpers read it during a search.
// start_time, poll_interval, clock_poll_ms (search/timecontrol.h): think, before the helpers
//   start (clock_poll_ms: the tests).
// stop_flag (atomic): cleared by think; set by the main thread's poll (limits, input), by
//   engine_stop, by stop_helper_searches, and by a helper that finishes the iteration limit;
//   park_helpers restores what the main search left.
// time_checks_enabled: the main thread, once a finished iteration allows the extend rule.
// stopped_by_input: the main thread's poll. poll_input_waiting and the hooks
//   (thinking_line_writer, root_search_observer, root_move_observer): engine_search, from the
//   front end's hooks, for one search; the main thread alone calls them.
// engine_search's running hooks and reported score and depth (search/engine.cpp): the main
//   thread.
// multipv_lines (the option, search/engine.h): the front end between searches; multipv_line,
//   multipv_output_held (search/multipv.h): the main thread; helpers never take part in MultiPV.
// think_answered_from_book, bitbases_withheld (levels): think on the main thread.
// main_iteration (measurement build): the main thread's iteration, read by the helpers.
// The transposition table (search/hash.h): every thread probes and stores at once, without a
//   lock; a slot's words are XOR-ed into its key word, so a slot torn by two writers reads as
//   another position's. Sized and cleared through the engine calls while no search runs.
// The helper pool (search/threads.cpp): its mutex guards the root position, the generation and
//   the busy count; each helper's finished iteration has a mutex of its own.
// settings (board/config.h), the books, the bitbase library (book/): the front end and the
//   options, between searches; the search only reads them.
// The board's tables (zobrist keys, geometry, castle_mask) and the evaluation's: filled once at
//   start-up, read only.
