// Quiescence search: stand-pat, mate in check, the capture margin, repetition, depth limit.
#include <gtest/gtest.h>

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "test_search_support.h"

namespace {

class SearchQuiesce : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state();
        lazy_eval_allowed = 0;
        follow_pv = 0;
        stop_flag = 0;
        nodes = 0;
        poll_interval = POLL_NODES;
    }
    void TearDown() override { restore_search_state(); }
};

TEST_F(SearchQuiesce, QuietPositionStandsPat) {
    // Nothing can be captured by White.
    setup_position("4k3/pppp4/8/8/8/8/4PPPP/4K3w--");
    const int eval = evaluate(-MATE, MATE);
    struct Window { int alpha, beta, expected; } windows[] = {
        {eval - 50, eval + 50, eval},
        {eval + 10, eval + 50, eval + 10},  // alpha above the evaluation stays
        {eval - 50, eval, eval},            // evaluation reaches beta: beta
        {eval - 90, eval - 40, eval - 40},
    };
    for (const Window& w : windows) EXPECT_EQ(quiesce(w.alpha, w.beta), w.expected) << w.alpha;
}

TEST_F(SearchQuiesce, MatedInCheckScoresByPly) {
    setup_position("k7/1Q6/1K6/8/8/8/8/8b--");
    pos.ply = 5;
    EXPECT_EQ(quiesce(-MATE, MATE), 5 - MATE);
    pos.ply = 0;
}

TEST_F(SearchQuiesce, CheckSearchesEveryEvasion) {
    // The only evasion is a capture the generator judges bad: the queen takes a rook a pawn guards.
    setup_position("4k3/8/8/8/8/3p4/4r3/3QKN2w--");
    EXPECT_GT(quiesce(-MATE, MATE), -MATE_BOUND);  // not mated: the bad capture was searched
}

TEST_F(SearchQuiesce, MarginDependsOnMaterialAndAlpha) {
    struct Case { int material, alpha, eval, margin; } cases[] = {
        {3036, 400, 100, 100},
        {3036, 100, 100, -200},
        {3036, 100, 150, -250},
        {3035, 400, 100, 0},
        {2000, 900, -300, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quiesce_margin(c.alpha, c.eval, c.material), c.margin) << c.material << " " << c.alpha;
    }
}

TEST_F(SearchQuiesce, CaptureSkipsByVictimValueAndJudgement) {
    // White pawn d5 can take e6 (pawn) or c6 (knight); e5xd6 would be en passant.
    setup_position("4k3/8/2n1p3/3P4/8/8/8/4K3w--");
    const Move takes_pawn{27, 20, MOVE_NORMAL, 3000000};
    const Move takes_knight{27, 18, MOVE_NORMAL, 3000100};
    const Move en_passant{27, 19, MOVE_EP, 0};
    const Move judged_bad{27, 18, MOVE_NORMAL, -1};
    const Move promotion{27, 19, MOVE_PROMO_Q, 3000050};
    struct Case { const char* what; Move move; int margin, skipped; } cases[] = {
        {"pawn, margin 100", takes_pawn, 100, 1},
        {"knight, margin 100", takes_knight, 100, 0},
        {"pawn, margin 0", takes_pawn, 0, 0},
        {"en passant, margin 0", en_passant, 0, 1},
        {"en passant, margin -200", en_passant, -200, 0},
        {"pawn, margin -200", takes_pawn, -200, 0},
        {"judged bad, margin -200", judged_bad, -200, 1},
        {"promotion, huge margin", promotion, 5000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(quiesce_skips(c.move, c.margin), c.skipped) << c.what;
}

TEST_F(SearchQuiesce, RepeatedPositionIsADraw) {
    setup_position("4k3/8/8/8/8/8/8/R3K3w--");
    ASSERT_TRUE(make_move(60, 59, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(4, 3, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(59, 60, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(3, 4, MOVE_NORMAL, 0));
    EXPECT_EQ(quiesce(-MATE, MATE), 0);
    for (int i = 0; i < 4; i++) take_back();
    EXPECT_NE(quiesce(-MATE, MATE), 0);  // a rook up, not repeated
}

TEST_F(SearchQuiesce, DeepestPlyReturnsTheEvaluation) {
    setup_position("4k3/8/8/3p4/4P3/8/8/4K3w--");
    pos.ply = 99;
    pv_length[99] = -7;
    const long long before = nodes;
    const int eval = evaluate(-300, 300);
    EXPECT_EQ(quiesce(-300, 300), eval);
    EXPECT_EQ(nodes, before + 1);
    EXPECT_EQ(pv_length[99], -7);  // moves were never looked at
    pos.ply = 0;
}

TEST_F(SearchQuiesce, StopFlagUnwindsWithZero) {
    setup_position("4k3/8/8/3p4/4P3/8/8/4K3w--");
    stop_flag = 1;
    EXPECT_EQ(quiesce(-MATE, MATE), 0);
    stop_flag = 0;
}

}  // namespace
