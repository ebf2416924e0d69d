#include "search/timecontrol.h"

#include "board/position.h"
#include "search/clock.h"
#include "search/input.h"
#include "search/think.h"
#include "search/threads.h"

SearchLimits search_limits;
int start_time;
PER_THREAD long long nodes;
int poll_interval = POLL_NODES;
PER_THREAD int poll_step = POLL_NODES;
PER_THREAD long long poll_before;
PER_THREAD long long poll_span;
int clock_poll_ms = CLOCK_POLL_MS;
std::atomic<int> stop_flag;
int time_checks_enabled;
int stopped_by_input;

int (*poll_input_waiting)() = input_available;

PER_THREAD int last_poll_time;      // clock reading at the last poll
PER_THREAD int last_clock_reading;  // and at the last step

namespace {

// A new step: the node count takes its next multiple from it at the next node.
void set_poll_step(int step) {
    if (step == poll_step) return;
    poll_step = step;
    poll_before = 0;
}

// The step doubled or halved by the time since the last reading, within 1 .. poll_interval / 2
// and always a divisor of poll_interval.

void adapt_poll_step(int since_reading) {
    if (since_reading < CLOCK_READ_MS) {
        const int longer = poll_step * 2;
        if (longer < poll_interval && poll_interval % longer == 0) set_poll_step(longer);
    } else if (since_reading > 2 * CLOCK_READ_MS && poll_step > 1) {
        set_poll_step(poll_step / 2);
    }
}

}  // namespace

void start_poll_clock() {
    set_poll_step(1);
    last_poll_time = last_clock_reading = start_time;
}

bool clock_poll_due(long long n) {
    // An interval set by hand since the search began: start again from single steps.
    if (poll_step < 1 || poll_step >= poll_interval || poll_interval % poll_step != 0) set_poll_step(1);
    const int now = read_clock();
    adapt_poll_step(clock_elapsed(last_clock_reading));
    last_clock_reading = now;
    if (poll_interval > 0 && n % poll_interval == 0) {
        last_poll_time = now;
        return true;
    }
    if (clock_elapsed(last_poll_time) < clock_poll_ms) return false;
    last_poll_time = now;
    return true;
}

void check_time(int alpha) {
    // Helpers only count: the clock and the input are the main thread's.
    if (helper_index) {
        publish_helper_nodes();
        return;
    }
    if (search_limits.nodes > 0 && searched_nodes() >= search_limits.nodes) {
        stop_flag = 1;
        return;
    }
    const int elapsed = clock_elapsed(start_time);
    switch (search_limits.mode) {
    case MODE_THINK:
        // Input and the hard limit count from the first node; the extend rule needs the result
        // of a finished iteration to compare with.
        if (poll_input_waiting()) {
            stop_flag = 1;
            stopped_by_input = 1;
        } else if (elapsed >= search_limits.hard) {
            stop_flag = 1;
        } else if (time_checks_enabled && elapsed > search_limits.extend &&
                   alpha + EXTEND_SCORE_DROP >= iteration_score[iteration_depth]) {
            stop_flag = 1;
        }
        return;
    case MODE_PONDER:
    case MODE_ANALYZE:
        if (poll_input_waiting()) {
            stop_flag = 1;
            stopped_by_input = 1;
        } else if (search_limits.mode == MODE_ANALYZE && elapsed >= search_limits.hard) {
            stop_flag = 1;
        }
        return;
    default:
        return;
    }
}

