#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "board/position.h"
#include "frontend/bench.h"
#include "frontend/timeallot.h"

namespace {

constexpr int NO = NO_TIME_LIMIT;

// A clock: own time, increment, moves per control, moves to go, hply and the engine's colour.
ClockState clock_of(int own, int inc, int per_control, int to_go, int hply, int side) {
    ClockState c;
    c.own_ms = own;
    c.increment_ms = inc;
    c.moves_per_control = per_control;
    c.moves_to_go = to_go;
    c.hply = hply;
    c.engine_side = side;
    return c;
}

ClockState with(ClockState c, int move_time, int depth, long long node_cap, bool infinite) {
    c.move_time_ms = move_time;
    c.depth = depth;
    c.nodes = node_cap;
    c.infinite = infinite;
    return c;
}

struct AllotCase {
    const char* name;
    ClockState clock;
    int depth, soft, extend, hard;
    long long nodes;
    int moves_to_go;
};

const ClockState NONE;

const AllotCase allot_cases[] = {
    // 40 moves per control, Black at hply 1, 300 s on the clock.
    {"forty_moves_black", clock_of(300000, 0, 40, 0, 1, BLACK), 99, 3746, 11238, 61163, 0, 40},
    // White has one move fewer to make before the control.
    {"forty_moves_white", clock_of(300000, 0, 40, 0, 0, WHITE), 99, 3842, 11526, 62437, 0, 39},
    // Exactly at the control the next one is a whole control away; beyond it, what is left of it.
    {"at_control", clock_of(60000, 0, 40, 0, 80, BLACK), 99, 746, 2238, 12183, 0, 40},
    {"past_control", clock_of(60000, 0, 40, 0, 100, BLACK), 99, 995, 2985, 15307, 0, 30},
    {"past_control_white", clock_of(60000, 0, 40, 0, 81, WHITE), 99, 765, 2296, 12437, 0, 39},
    // Moves to go given (UCI movestogo) win over the count; the last move may use all but the reserve.
    {"moves_to_go_given", clock_of(60000, 0, 40, 5, 0, WHITE), 99, 5970, 17910, 42642, 0, 5},
    {"last_move_to_go", clock_of(10000, 0, 0, 1, 0, WHITE), 99, 4850, 9700, 9700, 0, 1},
    // No moves per control and no increment: 40 moves assumed; below 3 s the depth is capped.
    {"sudden_death_low", clock_of(3000, 0, 0, 0, 10, BLACK), 49, 33, 101, 551, 0, 40},
    {"reserve_boundary", clock_of(3300, 0, 0, 0, 10, BLACK), 99, 37, 112, 612, 0, 40},
    {"empty_clock", clock_of(0, 0, 0, 0, 10, BLACK), 49, 0, 0, 0, 0, 40},
    // Increment games: banked time, then too little and living on 3/4 of the increment.
    {"increment_banked", clock_of(60000, 2000, 0, 0, 20, WHITE), 99, 1995, 5985, 15960, 0, 40},
    {"increment_short", clock_of(5000, 2000, 0, 0, 20, WHITE), 99, 750, 1500, 1500, 0, 40},
    // Between 3 and 4.6 increments the hard share would pass the clock: capped at clock - reserve.
    {"increment_capped", clock_of(7000, 2000, 0, 0, 20, WHITE), 99, 1111, 3334, 6700, 0, 40},
    // A clock below one increment (0 in an increment-only game: Knights' "level 40 0 1" without
    // "time", UCI "wtime 0 winc 1000"): the increment comes with the move, which lives on it.
    {"increment_only", clock_of(0, 1000, 40, 0, 1, BLACK), 49, 375, 700, 700, 0, 40},
    {"increment_only_to_go", clock_of(0, 1000, 0, 2, 0, WHITE), 49, 375, 700, 700, 0, 2},
    {"below_one_increment", clock_of(500, 1000, 0, 0, 2, WHITE), 49, 375, 750, 750, 0, 40},
    {"increment_only_large", clock_of(0, 10000, 0, 0, 2, WHITE), 99, 3750, 7500, 7500, 0, 40},
    // With few moves to go the increment rule shares the clock over them.
    {"increment_few_to_go", clock_of(10300, 1000, 0, 4, 0, WHITE), 99, 1750, 5250, 10000, 0, 4},
    // A fixed move time less the margin, alone or beside a clock that holds it (as cutechess
    // sends with "st"); a clock below it caps it as any clock does.
    {"move_time", with(NONE, 1500, 0, 0, false), 99, 1450, 1450, 1450, 0, 40},
    {"move_time_clock_equal", with(clock_of(1000, 0, 0, 0, 0, WHITE), 1000, 0, 0, false), 99, 950, 950, 950, 0, 40},
    {"move_time_capped", with(clock_of(800, 0, 0, 0, 0, WHITE), 1000, 0, 0, false), 99, 500, 500, 500, 0, 40},
    {"move_time_below_margin", with(NONE, 10, 0, 0, false), 99, 0, 0, 0, 0, 40},
    // Depth and node caps: alone without a time limit, with a clock under it too.
    {"depth_only", with(NONE, -1, 5, 0, false), 5, NO, NO, NO, 0, 40},
    {"depth_above_deepest", with(NONE, -1, 500, 0, false), 99, NO, NO, NO, 0, 40},
    {"nodes_only", with(NONE, -1, 0, 100000, false), 99, NO, NO, NO, 100000, 40},
    {"depth_and_clock", with(clock_of(300000, 0, 40, 0, 1, BLACK), -1, 7, 0, false), 7, 3746, 11238, 61163, 0, 40},
    // Infinite wins over every time; nothing at all gives a move within seconds.
    {"infinite", with(clock_of(1000, 0, 0, 0, 0, WHITE), 50, 0, 0, true), 99, NO, NO, NO, 0, 40},
    {"nothing", NONE, 99, 2000, 3000, 5000, 0, 40},
};

TEST(XboardTimeAllotment, CasesTable) {
    for (const AllotCase& c : allot_cases) {
        SCOPED_TRACE(c.name);
        const SearchLimits l = allot_time(c.clock);
        EXPECT_EQ(l.mode, MODE_THINK);
        EXPECT_EQ(l.depth, c.depth);
        EXPECT_EQ(l.soft, c.soft);
        EXPECT_EQ(l.extend, c.extend);
        EXPECT_EQ(l.hard, c.hard);
        EXPECT_EQ(l.nodes, c.nodes);
        EXPECT_EQ(assumed_moves_to_go(c.clock), c.moves_to_go);
        // No limit passes what the clock holds (with the increment, when it is below one), less
        // the reserve.
        const int inc = c.clock.increment_ms;
        const int holds = c.clock.own_ms + (c.clock.own_ms < inc ? inc : 0);
        if (c.clock.own_ms >= 0 && holds >= TIME_RESERVE_MS && !c.clock.infinite && c.clock.move_time_ms < 0) {
            EXPECT_LE(l.soft, l.extend);
            EXPECT_LE(l.extend, l.hard);
            EXPECT_LE(l.hard, holds - TIME_RESERVE_MS);
        }
    }
}

TEST(XboardTimeAllotment, HugeClocksSaturateInsteadOfWrapping) {
    const SearchLimits plain = allot_time(clock_of(INT_MAX, 0, 0, 0, 0, BLACK));
    EXPECT_GT(plain.soft, 0);
    EXPECT_GT(plain.extend, plain.soft);
    EXPECT_GT(plain.hard, plain.extend);

    const SearchLimits inc = allot_time(clock_of(INT_MAX, INT_MAX / 4, 0, 0, 0, BLACK));
    EXPECT_EQ(inc.hard, INT_MAX - TIME_RESERVE_MS);
    EXPECT_GT(inc.extend, inc.soft);
}

TEST(XboardTimeAllotment, ClampToInt) {
    EXPECT_EQ(clamp_to_int(5LL), 5);
    EXPECT_EQ(clamp_to_int(1LL << 40), INT_MAX);
    EXPECT_EQ(clamp_to_int(-(1LL << 40)), INT_MIN);
}

TEST(XboardBenchReport, RateAndScore) {
    // 862722 nodes per second is the reference machine: score 1.000.
    const double rate = bench_rate(862722, 1000);
    EXPECT_EQ(truncate_rate(rate), 862722);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rate * BENCH_SCORE_FACTOR);
    EXPECT_STREQ(text, "1.000");

    // Zero elapsed time gives a finite rate, as if 1 ms had passed.
    EXPECT_EQ(truncate_rate(bench_rate(5000, 0)), 5000000);
    // Truncation toward zero, and saturation instead of overflow.
    EXPECT_EQ(truncate_rate(bench_rate(1999, 1000)), 1999);
    EXPECT_EQ(truncate_rate(1e12), INT_MAX);
}

}  // namespace
