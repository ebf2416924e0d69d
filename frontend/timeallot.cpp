#include "frontend/timeallot.h"

#include <algorithm>
#include <climits>

int clamp_to_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int assumed_moves_to_go(const ClockState& c) {
    if (c.moves_to_go > 0) return c.moves_to_go;
    if (c.moves_per_control <= 0) return DEFAULT_MOVES_TO_GO;
    const long long per = c.moves_per_control;
    long long g = per - c.hply / 2;
    if (c.engine_side == WHITE) g -= 1;
    // Past the control: the next one is moves_per_control further on.
    if (g <= 0) g += (-g / per + 1) * per;
    return clamp_to_int(g);
}

namespace {

void set_times(SearchLimits& l, long long soft, long long extend, long long hard) {
    l.soft = clamp_to_int(soft);
    l.extend = clamp_to_int(extend);
    l.hard = clamp_to_int(hard);
}

// Usable clock: the clock minus the reserve, or a share of a clock below the reserve.
long long usable_clock(long long own_ms) {
    const long long r = own_ms - TIME_RESERVE_MS;
    const long long low = own_ms / LOW_CLOCK_SHARE;
    return std::max(r, low);
}

void clock_rule(const ClockState& c, SearchLimits& l) {
    // A clock below one increment is an increment-only game (Knights: "level 40 0 1" and no
    // "time"; UCI "wtime 0 winc 1000"): the increment comes with the move, which lives on it.
    long long own = c.own_ms;
    if (c.increment_ms > 0 && own < c.increment_ms) own += c.increment_ms;
    const long long r = usable_clock(own);
    if (r < LOW_TIME_MS) l.depth = std::min(l.depth, LOW_TIME_DEPTH);
    const long long inc = c.increment_ms;
    if (inc > 0) {
        if (r < SHORT_CLOCK_INCREMENTS * inc) {
            // Too little left to bank on the clock: live on most of the increment.
            const long long t = inc * SHORT_CLOCK_INCREMENT_PERCENT / 100;
            set_times(l, t / SOFT_SHARE_DIVISOR, t, t);
        } else {
            const bool counted = c.moves_to_go > 0 || c.moves_per_control > 0;
            const long long moves =
                counted ? std::min<long long>(INCREMENT_CLOCK_DIVISOR, assumed_moves_to_go(c)) : INCREMENT_CLOCK_DIVISOR;
            const long long t = inc + r / moves;
            set_times(l, t / SOFT_SHARE_DIVISOR, EXTEND_SHARE_NUM * t / EXTEND_SHARE_DEN, HARD_SHARE_FACTOR * t);
        }
    } else {
        const long long g = assumed_moves_to_go(c);
        set_times(l, (r / 2) / g, (3 * r / 2) / g, HARD_MOVES_NUM * r / (g + HARD_MOVES_EXTRA));
    }
    // Nothing may run past what the clock holds.
    const int cap = clamp_to_int(r);
    l.soft = std::min(l.soft, cap);
    l.extend = std::min(l.extend, cap);
    l.hard = std::min(l.hard, cap);
}

}  // namespace

SearchLimits allot_time(const ClockState& c) {
    SearchLimits l;
    l.mode = MODE_THINK;
    l.depth = c.depth > 0 ? std::min(c.depth, MAX_SEARCH_DEPTH) : MAX_SEARCH_DEPTH;
    l.nodes = c.nodes > 0 ? c.nodes : 0;
    // A mate in more moves than the deepest iteration has plies cannot be proved.
    l.mate = c.mate > 0 ? std::min(c.mate, MAX_SEARCH_DEPTH) : 0;
    const bool clock_given = c.own_ms >= 0;
    if (c.infinite) {
        set_times(l, NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT);
    } else if (c.move_time_ms >= 0) {
        // The move time less what the last poll and the pipe may add. A clock of at least the
        // move time (a GUI giving "st" sends the move time as the clock) does not bind; a
        // shorter one caps it as any clock does.
        long long t = std::max(0, c.move_time_ms - FIXED_TIME_MARGIN_MS);
        if (clock_given && c.own_ms < c.move_time_ms) t = std::min(t, usable_clock(c.own_ms));
        set_times(l, t, t, t);
    } else if (clock_given) {
        clock_rule(c, l);
    } else if (c.depth > 0 || c.nodes > 0 || c.mate > 0) {
        set_times(l, NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT);
    } else {
        set_times(l, STARTUP_SOFT_MS, STARTUP_EXTEND_MS, STARTUP_HARD_MS);
    }
    return l;
}
