// Time control and input polling: check_time by mode, the stop at the next poll, the analysis
// line filter, the one-second budget and the platform input test on a real pipe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/clock.h"
#include "search/input.h"
#include "search/think.h"
#include "test_search_support.h"

namespace {

// Seams: a waiting flag and scripted lines for the analysis reader.
int waiting = 0;
int waiting_calls = 0;
std::vector<std::string> script;
std::size_t script_next = 0;

int fake_waiting() {
    waiting_calls++;
    return waiting;
}

int fake_read_line(char* buf, int size) {
    if (script_next >= script.size()) return 0;  // end of input
    std::snprintf(buf, static_cast<std::size_t>(size), "%s", script[script_next++].c_str());
    return 1;
}

class SearchTime : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state(1 << 16);
        poll_input_waiting = fake_waiting;
        poll_read_line = fake_read_line;
        waiting = 0;
        waiting_calls = 0;
        script.clear();
        script_next = 0;
        stop_flag = 0;
        stopped_by_input = 0;
        time_checks_enabled = 0;
        iteration_depth = 3;
        iteration_score[3] = 100;
    }
    void TearDown() override { restore_search_state(); }

    // Makes the clock read `ms` milliseconds since the start of the search.
    static void elapsed(int ms) { start_time = read_clock() - ms; }

    std::string think_quietly(const char* position, int mode) {
        setup_position(position);
        search_mode = mode;
        testing::internal::CaptureStdout();
        think();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SearchTime, ThinkModeStopsByInputOnlyOnceChecksAreOn) {
    search_mode = MODE_THINK;
    computer_side = WHITE;
    waiting = 1;
    elapsed(0);
    check_time(0);
    EXPECT_EQ(stop_flag, 0);
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(waiting_calls, 0);

    time_checks_enabled = 1;
    check_time(0);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_EQ(computer_side, EMPTY);
    EXPECT_EQ(stopped_by_input, 1);
}

TEST_F(SearchTime, ThinkModeLimits) {
    struct Case { const char* what; int elapsed, extend, hard, alpha, stops; } cases[] = {
        {"before extend", 4000, 5000, 100000, 100, 0},
        {"past extend, alpha 30 below", 6000, 5000, 100000, 70, 0},
        {"past extend, alpha 10 below", 6000, 5000, 100000, 90, 1},
        {"past extend, alpha 19 below", 6000, 5000, 100000, 81, 1},
        {"past extend, alpha 20 below", 6000, 5000, 100000, 80, 0},
        {"at hard", 6000, 5000, 6000, -500, 1},
    };
    for (const Case& c : cases) {
        search_mode = MODE_THINK;
        time_checks_enabled = 1;
        stop_flag = 0;
        time_extend = c.extend;
        time_hard = c.hard;
        elapsed(c.elapsed);
        check_time(c.alpha);
        EXPECT_EQ(stop_flag, c.stops) << c.what;
        EXPECT_EQ(stopped_by_input, 0) << c.what;
    }
}

TEST_F(SearchTime, PonderStopsByInputAndNeverByTime) {
    search_mode = MODE_PONDER;
    computer_side = BLACK;
    time_hard = time_extend = 1;
    elapsed(100000);
    check_time(-1000);
    EXPECT_EQ(stop_flag, 0);
    waiting = 1;
    check_time(0);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_EQ(computer_side, BLACK);
}

TEST_F(SearchTime, AnalysisReadsLinesAndStopsOnlyOnExit) {
    struct Case { const char* line; int stops; } cases[] = {
        {".\n", 0}, {"exits\n", 0}, {"exi\n", 0}, {"x exit\n", 0}, {"\n", 0},
        {"exit\n", 1}, {"   exit\n", 1}, {"\texit now\n", 1}, {"exit", 1},
    };
    search_mode = MODE_ANALYZE;
    elapsed(0);
    waiting = 1;
    for (const Case& c : cases) {
        stop_flag = 0;
        script = {c.line};
        script_next = 0;
        check_time(0);
        EXPECT_EQ(stop_flag, c.stops) << '"' << c.line << '"';
        EXPECT_EQ(script_next, 1u) << "the line is consumed";
    }
}

TEST_F(SearchTime, AnalysisTimeLimitAppliesOnlyWithoutInput) {
    search_mode = MODE_ANALYZE;
    time_hard = 1000;
    elapsed(2000);
    waiting = 1;
    script = {".\n"};
    check_time(0);
    EXPECT_EQ(stop_flag, 0);  // a line was read: no time test in this call
    waiting = 0;
    check_time(0);
    EXPECT_EQ(stop_flag, 1);
}

TEST_F(SearchTime, AnalysisEndsAtEndOfInput) {
    search_mode = MODE_ANALYZE;
    elapsed(0);
    waiting = 1;
    check_time(0);  // the script is empty: the read fails
    EXPECT_EQ(stop_flag, 1);
}

TEST_F(SearchTime, OtherModesDoNothing) {
    search_mode = 0;
    waiting = 1;
    elapsed(1 << 24);
    time_hard = 0;
    check_time(0);
    EXPECT_EQ(stop_flag, 0);
}

TEST_F(SearchTime, WaitingInputStopsThinkAtTheFirstPollAfterIterationTwo) {
    waiting = 1;
    search_mode = MODE_THINK;
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    computer_side = WHITE;
    testing::internal::CaptureStdout();
    const Move m = think();
    testing::internal::GetCapturedStdout();
    // Iterations 1 and 2 take far fewer than 16384 nodes; the first poll ends the search.
    EXPECT_EQ(poll_interval, 16384);
    EXPECT_EQ(nodes, 16384);
    EXPECT_EQ(waiting_calls, 1);
    EXPECT_EQ(stopped_by_input, 1);
    EXPECT_EQ(computer_side, EMPTY);
    EXPECT_NE(m.from + m.to, 0);  // the move of the finished iterations
}

TEST_F(SearchTime, PolledChecksStartAfterTheSecondIterationOfThink) {
    // Until the flag is set, check_time does not even look at the input (see above).
    struct Case { int mode, depth_limit, enabled; } cases[] = {
        {MODE_THINK, 2, 0}, {MODE_THINK, 3, 1}, {MODE_PONDER, 3, 0}, {MODE_ANALYZE, 3, 0},
    };
    for (const Case& c : cases) {
        max_depth = c.depth_limit;
        think_quietly("3qk3/ppp5/8/8/8/8/PPP5/3QK3w--", c.mode);
        EXPECT_EQ(time_checks_enabled, c.enabled) << c.mode << " " << c.depth_limit;
    }
    EXPECT_EQ(poll_interval, 1024);  // endgame material polls more often
}

TEST_F(SearchTime, PonderStopsAtTheFirstPoll) {
    waiting = 1;
    think_quietly("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-", MODE_PONDER);
    EXPECT_EQ(nodes, 16384);
    EXPECT_EQ(stopped_by_input, 1);
}

TEST_F(SearchTime, AnalysisDropsLinesUntilExit) {
    waiting = 1;
    script = {".\n", "exits\n", "bk\n", " exit\n", "never read\n"};
    computer_side = BLACK;
    think_quietly("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-", MODE_ANALYZE);
    EXPECT_EQ(nodes, 4 * 16384);
    EXPECT_EQ(script_next, 4u);
}

TEST_F(SearchTime, OneSecondBudgetEndsWithinTheHardLimitAndOnePoll) {
    search_mode = MODE_THINK;
    time_soft = time_extend = time_hard = 1000;
    setup_position("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1Rw--");
    const int start = read_clock();
    testing::internal::CaptureStdout();
    think();
    testing::internal::GetCapturedStdout();
    const int spent = clock_elapsed(start);
    EXPECT_GE(spent, 1000);
    // One poll interval of nodes takes a few milliseconds; allow for a slow or busy machine.
    EXPECT_LT(spent, 1500);
}

// The platform test on a real pipe standing in for standard input.
TEST_F(SearchTime, PlatformInputTestSeesAWaitingLineWithoutReadingIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);

    EXPECT_EQ(input_available(), 0);
    ASSERT_EQ(write(fds[1], "exit\n", 5), 5);
    EXPECT_NE(input_available(), 0);
    EXPECT_NE(input_available(), 0);  // asking does not consume
    char line[256];
    ASSERT_EQ(read_input_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "exit\n");
    EXPECT_EQ(input_available(), 0);

    close(fds[1]);  // the other end goes away: readable, and the read fails
    EXPECT_NE(input_available(), 0);
    EXPECT_EQ(read_input_line(line, sizeof line), 0);

    dup2(saved, STDIN_FILENO);
    close(saved);
    std::clearerr(stdin);
}

}  // namespace
