// The levels' plans: a lower Elo never searches more or deeper, never chooses more narrowly, and
// the node budget is met on a poll; the chance is a pure function of seed, position and ply.
#include <gtest/gtest.h>

#include "search/level.h"

namespace {

TEST(SearchLevel, PlansWeakenStepByStepAsTheEloFalls) {
    LevelPlan above = level_plan(LEVEL_ELO_TOP - 1);
    for (int elo = LEVEL_ELO_TOP - 2; elo >= LEVEL_ELO_MIN - 100; --elo) {
        const LevelPlan p = level_plan(elo);
        SCOPED_TRACE(elo);
        EXPECT_LE(p.nodes, above.nodes);
        EXPECT_GT(p.nodes, 0);
        EXPECT_EQ(p.nodes % POLL_NODES_ENDGAME, 0);
        EXPECT_LE(p.depth, above.depth);
        EXPECT_GE(p.depth, 1);
        EXPECT_GE(p.lines, above.lines);
        EXPECT_GE(p.temperature, above.temperature);
        EXPECT_GE(p.max_loss, above.max_loss);
        EXPECT_LE(p.time_percent, above.time_percent);
        EXPECT_EQ(p.bitbases, elo >= LEVEL_BITBASE_ELO ? 1 : 0);
        above = p;
    }
}

TEST(SearchLevel, ChanceRepeatsUnderASeedAndSpreads) {
    EXPECT_EQ(level_chance(7, 0x1234, 10), level_chance(7, 0x1234, 10));
    double sum = 0;
    int differ = 0;
    for (int i = 0; i < 1000; ++i) {
        const double c = level_chance(7, 0x9e37ULL * i, i % 200);
        ASSERT_GE(c, 0.0);
        ASSERT_LT(c, 1.0);
        sum += c;
        differ += c != level_chance(8, 0x9e37ULL * i, i % 200);
    }
    EXPECT_NEAR(sum / 1000, 0.5, 0.05);
    EXPECT_GT(differ, 990);
}

}  // namespace
