#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "board/position.h"
#include "frontend/bench.h"
#include "frontend/timeallot.h"

namespace {

struct AllotCase {
    const char* name;
    int own_ms, moves_per_control, increment_ms, hply, engine_side;
    TimeAllotment want;  // max_depth, budget, soft, extend, hard, moves_to_go
};

const AllotCase allot_cases[] = {
    // 40 moves per control, Black at hply 1, 300 s on the clock.
    {"forty_moves_black", 300000, 40, 0, 1, BLACK, {100, 299700, 3746, 11238, 61163, 40}},
    // White has one move fewer to make before the control.
    {"forty_moves_white", 300000, 40, 0, 0, WHITE, {100, 299700, 3842, 11526, 62437, 39}},
    // Exactly at the control the next one is a whole control away; beyond it, what is left of it.
    {"at_control", 60000, 40, 0, 80, BLACK, {100, 59700, 746, 2238, 12183, 40}},
    {"past_control", 60000, 40, 0, 100, BLACK, {100, 59700, 995, 2985, 15307, 30}},
    {"past_control_white", 60000, 40, 0, 81, WHITE, {100, 59700, 765, 2296, 12437, 39}},
    // No moves per control and no increment: 40 moves assumed; below 3 s the depth is capped.
    {"sudden_death_low", 3000, 0, 0, 10, BLACK, {50, 2700, 33, 101, 551, 40}},
    {"reserve_boundary", 3300, 0, 0, 10, BLACK, {100, 3000, 37, 112, 612, 40}},
    // Increment games: banked time, then too little and living on 3/4 of the increment.
    {"increment_banked", 60000, 0, 2000, 20, WHITE, {100, 3990, 1995, 5985, 15960, 0}},
    {"increment_short", 5000, 0, 2000, 20, WHITE, {100, 1500, 750, 1500, 1500, 0}},
};

TEST(XboardTimeAllotment, CasesTable) {
    for (const AllotCase& c : allot_cases) {
        SCOPED_TRACE(c.name);
        const TimeAllotment a = allot_time(c.own_ms, c.moves_per_control, c.increment_ms, c.hply, c.engine_side);
        EXPECT_EQ(a.max_depth, c.want.max_depth);
        EXPECT_EQ(a.budget, c.want.budget);
        EXPECT_EQ(a.soft, c.want.soft);
        EXPECT_EQ(a.extend, c.want.extend);
        EXPECT_EQ(a.hard, c.want.hard);
        EXPECT_EQ(a.moves_to_go, c.want.moves_to_go);
    }
}

TEST(XboardTimeAllotment, HugeClocksSaturateInsteadOfWrapping) {
    const TimeAllotment plain = allot_time(INT_MAX, 0, 0, 0, BLACK);
    EXPECT_GT(plain.soft, 0);
    EXPECT_GT(plain.extend, plain.soft);
    EXPECT_GT(plain.hard, plain.extend);

    const TimeAllotment inc = allot_time(INT_MAX, 0, INT_MAX / 4, 0, BLACK);
    EXPECT_EQ(inc.hard, INT_MAX);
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
