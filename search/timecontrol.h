// The node counter and the poll for time and input (the limits: search/limits.h). The front
// end writes search_limits before it calls think; think resets the rest.
#pragma once

#include <atomic>

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/engine.h"
#include "search/input.h"
#include "search/limits.h"
#include "search/thread_state.h"

// Polls come every POLL_NODES nodes, or POLL_NODES_ENDGAME when the think starts with
// less material than POLL_ENDGAME_MATERIAL.
constexpr int POLL_NODES = 16384;
constexpr int POLL_NODES_ENDGAME = 1024;
constexpr int POLL_ENDGAME_MATERIAL = EG_LIMIT;  // less: the endgame phase
// A search whose hard limit is below this, and every ponder search, polls every
// POLL_NODES_ENDGAME nodes: a short move then stops within a millisecond or two of its limit,
// and the opponent's move is read at once instead of a poll interval later, on the own clock.
constexpr int FAST_POLL_HARD_MS = 1000;
// Past the extend limit a MODE_THINK search stops unless the polling node's alpha is more than
// this far below the previous iteration's score.
constexpr int EXTEND_SCORE_DROP = 19;

// What the limits' times count from; the front end's limits (engine_search writes them).
extern SearchLimits search_limits;

// 1 when waiting input stopped the last search (the line is still unread, or kept by the
// protocol's poll). Cleared by think.
extern int stopped_by_input;

// The poll's view of standard input: 1 when a line is waiting that the search must stop for.
// The default is the platform's test; engine_search puts the protocol's poll here for its search
// (UCI and xboard's analysis read lines while they search), and tests a fake.
extern int (*poll_input_waiting)();

extern int start_time;   // clock reading when think prepared the search
extern int poll_interval;

// Nodes may run slowly, most of all the first ones (a fresh table's pages come in as they are
// first written, at a few hundred nodes a second), and a poll interval of them would then keep a
// GUI's "isready" or "ping" waiting for seconds. So the clock is read as well, every poll_step
// nodes, and a poll is also due once CLOCK_POLL_MS have passed since the last one. poll_step
// divides poll_interval and stays below it; it doubles while readings come less than
// CLOCK_READ_MS apart and halves when they come more than twice that apart, so the clock costs
// a reading a millisecond or so at any speed. Only the moments of the polls move: a search that
// no time limit or input stops searches the same nodes.
constexpr int CLOCK_POLL_MS = 100;
constexpr int CLOCK_READ_MS = 1;
// The count before the next multiple of the step the node count last took it from
// (poll_before), and that step less one (poll_span): a count in (poll_before - poll_span,
// poll_before] is no poll. Any other count, such as a reset one, takes the division once, and
// every change of poll_step sets poll_before to 0 so that the next node does. nodes, poll_step,
// poll_before and poll_span are the search thread's: search/thread_state.h.
// The period of the clock polls: CLOCK_POLL_MS; a test that counts the nodes up to a poll sets
// it out of reach, since a slow build (the sanitizers) may need more than that for a poll
// interval.
extern int clock_poll_ms;
// Starts the clock polls of a search; think calls it once poll_interval and start_time are set.
void start_poll_clock();
// Whether the count n (a multiple of poll_step) is a poll: a multiple of poll_interval, or the
// clock says so.
bool clock_poll_due(long long n);
// 1 once the search must unwind, for every search thread; cleared only by think.
extern std::atomic<int> stop_flag;
extern int time_checks_enabled;  // set by think once a finished iteration allows the extend rule

// Reads the clock and the input and sets stop_flag by the limits' mode; alpha is the polling
// node's.
void check_time(int alpha);

