// Helper threads: one stop ends every thread, node counts sum them, and the one-thread search is
// untouched by helpers having run.
#include <gtest/gtest.h>

#include <chrono>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/ordering.h"
#include "search/think.h"
#include "search/threads.h"
#include "test_search_support.h"
#include "frontend/bench_positions.h"

namespace {

class SearchThreads : public ::testing::Test {
protected:
    void SetUp() override { prepare_search_state(1 << 16); }
    void TearDown() override {
        set_search_threads(1);
        restore_search_state();
    }

    // think on a fresh set-up of the position, output swallowed.
    Move think_on(const char* position, int depth, int mode = MODE_THINK) {
        park_helpers();
        setup_position(position);
        search_limits = SearchLimits{};
        search_limits.mode = mode;
        search_limits.depth = depth;
        testing::internal::CaptureStdout();
        const Move m = think();
        testing::internal::GetCapturedStdout();
        return m;
    }

    static bool legal_here(const Move& m) {
        if (!make_move(m.from, m.to, m.type, m.score)) return false;
        take_back();
        return true;
    }
};

TEST_F(SearchThreads, OneThreadTreeIsTheSameAfterHelpersRan) {
    const Move before = think_on(TEST_POSITIONS[3], 7);
    const long long nodes_before = nodes;
    ASSERT_EQ(set_search_threads(4), 4);
    think_on(TEST_POSITIONS[3], 7);
    ASSERT_EQ(set_search_threads(1), 1);
    const Move after = think_on(TEST_POSITIONS[3], 7);
    EXPECT_EQ(nodes, nodes_before);
    EXPECT_EQ(after.from, before.from);
    EXPECT_EQ(after.to, before.to);
}

TEST_F(SearchThreads, HelpersAreCountedAndTheMoveIsLegal) {
    ASSERT_EQ(set_search_threads(4), 4);
    EXPECT_EQ(search_threads(), 4);
    for (const char* position : {BENCH_POSITION, TEST_POSITIONS[0], TEST_POSITIONS[7], START_POSITION}) {
        const Move m = think_on(position, 7);
        // Whichever thread finished the last iteration first, the move heads the line of depth 7.
        EXPECT_EQ(iteration_depth, 7) << position;
        EXPECT_EQ(pv[0][0].from, m.from) << position;
        EXPECT_EQ(pv[0][0].to, m.to) << position;
        // The move is out before the helpers have unwound; they are waited for here.
        EXPECT_EQ(stop_flag, 1) << position;
        park_helpers();
        EXPECT_TRUE(legal_here(m)) << position;
        // Every helper searched at least its first iterations.
        EXPECT_GT(searched_nodes(), nodes) << position;
        // A search that ran out of iterations leaves the flag as one thread would.
        EXPECT_EQ(stop_flag, 0) << position;
    }
}

TEST_F(SearchThreads, OneStopEndsEveryThread) {
    ASSERT_EQ(set_search_threads(4), 4);
    // A ponder search has no limit but input: the main thread's poll sees input at its 30th look.
    static int polls;
    polls = 0;
    poll_input_waiting = [] { return ++polls >= 30 ? 1 : 0; };
    for (int round = 0; round < 3; round++) {
        polls = 0;
        const auto start = std::chrono::steady_clock::now();
        const Move m = think_on(START_POSITION, MAX_SEARCH_DEPTH, MODE_PONDER);
        const auto took = std::chrono::steady_clock::now() - start;
        park_helpers();
        EXPECT_EQ(stop_flag, 1);
        EXPECT_EQ(stopped_by_input, 1);
        EXPECT_TRUE(legal_here(m));
        EXPECT_LT(took, std::chrono::seconds(20)) << "round " << round;
    }
    // The helpers are parked, not gone: a new search wakes them.
    poll_input_waiting = [] { return 0; };
    EXPECT_TRUE(legal_here(think_on(TEST_POSITIONS[1], 6)));
    EXPECT_EQ(search_threads(), 4);
}

TEST_F(SearchThreads, CountsOutsideTheRangeAreClamped) {
    EXPECT_EQ(set_search_threads(0), 1);
    EXPECT_EQ(set_search_threads(-7), 1);
    EXPECT_EQ(set_search_threads(3), 3);
    EXPECT_EQ(set_search_threads(2), 2);
    EXPECT_EQ(search_threads(), 2);
}

}  // namespace
