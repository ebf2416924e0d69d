#include "frontend/timeallot.h"

#include <climits>

#include "board/position.h"

int clamp_to_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

TimeAllotment allot_time(int own_ms, int moves_per_control, int increment_ms, int hply, int engine_side) {
    TimeAllotment a{};
    const long long r = static_cast<long long>(own_ms) - TIME_RESERVE_MS;
    a.max_depth = r < LOW_TIME_MS ? LOW_TIME_DEPTH : FULL_DEPTH;
    a.budget = clamp_to_int(r);

    if (moves_per_control == 0 && increment_ms > 0) {
        const long long inc = increment_ms;
        if (r < 3 * inc) {
            // Too little left to bank on the clock: live on most of the increment.
            const long long t = inc * 75 / 100;
            a.budget = a.extend = a.hard = clamp_to_int(t);
            a.soft = clamp_to_int(t / 2);
        } else {
            const long long t = inc + r / 30;
            a.budget = clamp_to_int(t);
            a.soft = clamp_to_int(t / 2);
            a.extend = clamp_to_int(3 * t / 2);
            a.hard = clamp_to_int(4 * t);
        }
        return a;
    }

    long long g = DEFAULT_MOVES_TO_GO;
    if (moves_per_control > 0) {
        g = moves_per_control - hply / 2;
        if (engine_side == WHITE) g -= 1;
        // Past the control: the next one is moves_per_control further on.
        if (g <= 0) g += (-g / moves_per_control + 1) * static_cast<long long>(moves_per_control);
    }
    a.moves_to_go = clamp_to_int(g);
    a.soft = clamp_to_int((r / 2) / g);
    a.extend = clamp_to_int((3 * r / 2) / g);
    a.hard = clamp_to_int(10 * r / (g + 9));
    return a;
}
