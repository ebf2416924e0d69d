// Time control and input polling: check_time by mode, the stop at the next poll, the node cap,
// the one-second budget and the platform input test on a real pipe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/lines.h"
#include "search/clock.h"
#include "search/input.h"
#include "search/think.h"
#include "test_search_support.h"

namespace {

// Seam: the protocol's poll, saying a line waits that the search must stop for from its
// `waiting`-th call on (0: never). A protocol's poll may read lines it lets the search go on
// over (xboard's analysis, "."): the calls before.
int waiting = 0;
int waiting_calls = 0;
long long first_poll_nodes = 0;  // the node count at the first call

int fake_waiting() {
    if (waiting_calls++ == 0) first_poll_nodes = nodes;
    return waiting > 0 && waiting_calls >= waiting;
}

// The legal moves of the set-up position.
std::vector<Move> legal_moves() {
    Move list[MAX_MOVES];
    pos.ply = 0;
    const int count = generate_moves(list);
    std::vector<Move> legal;
    for (int i = 0; i < count; i++) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        take_back();
        legal.push_back(list[i]);
    }
    return legal;
}

bool is_legal(const Move& m) {
    for (const Move& l : legal_moves())
        if (l.from == m.from && l.to == m.to && l.type == m.type) return true;
    return false;
}

class SearchTime : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state(1 << 16);
        poll_input_waiting = fake_waiting;
        waiting = 0;
        waiting_calls = 0;
        stop_flag = 0;
        stopped_by_input = 0;
        time_checks_enabled = 0;
        iteration_depth = 3;
        iteration_score[3] = 100;
        clock_poll_ms = NO_TIME_LIMIT;  // polls by the node count only, however slow the build
    }
    void TearDown() override {
        clock_poll_ms = CLOCK_POLL_MS;
        restore_search_state();
    }

    // Makes the clock read `ms` milliseconds since the start of the search.
    static void elapsed(int ms) { start_time = read_clock() - ms; }

    std::string think_quietly(const char* position, int mode) {
        setup_position(position);
        search_limits.mode = mode;
        testing::internal::CaptureStdout();
        think();
        return testing::internal::GetCapturedStdout();
    }

    // The nodes a think searches when a line waits from the start: how soon it sees input.
    long long nodes_until_input_seen(const char* position, int mode, int hard = NO_TIME_LIMIT,
                                     long long node_cap = 0) {
        search_limits = SearchLimits{};
        search_limits.hard = hard;
        search_limits.nodes = node_cap;
        search_limits.engine_side = WHITE;
        waiting = 1;
        waiting_calls = 0;
        stop_flag = stopped_by_input = 0;
        think_quietly(position, mode);
        return nodes;
    }
};

TEST_F(SearchTime, WaitingInputStopsThinkAndPonderAtTheNextPollAndOnlyThinkByTime) {
    // Thinking stops at once, before any iteration has finished; pondering never stops by time.
    struct Case { const char* what; int mode, time_stops; } cases[] = {
        {"think", MODE_THINK, 1},
        {"ponder", MODE_PONDER, 0},
    };
    for (const Case& c : cases) {
        search_limits.mode = c.mode;
        stop_flag = stopped_by_input = 0;
        waiting = 0;
        search_limits.hard = search_limits.extend = 1;
        elapsed(100000);
        check_time(-1000);
        EXPECT_EQ(stop_flag, c.time_stops) << c.what << ": far past the time limits";
        EXPECT_EQ(stopped_by_input, 0) << c.what;
        stop_flag = 0;
        search_limits.hard = search_limits.extend = NO_TIME_LIMIT;
        waiting = 1;
        elapsed(0);
        check_time(0);
        EXPECT_EQ(stop_flag, 1) << c.what << ": input waiting";
        EXPECT_EQ(stopped_by_input, 1) << c.what;
    }
}

TEST_F(SearchTime, ThinkModeLimits) {
    // checks: an iteration of depth 2 or more has finished, so the extend rule may apply.
    struct Case { const char* what; int checks, elapsed, extend, hard, alpha, stops; } cases[] = {
        {"before extend", 1, 4000, 5000, 100000, 100, 0},
        {"past extend, alpha 30 below", 1, 6000, 5000, 100000, 70, 0},
        {"past extend, alpha 10 below", 1, 6000, 5000, 100000, 90, 1},
        {"past extend, alpha 19 below", 1, 6000, 5000, 100000, 81, 1},
        {"past extend, alpha 20 below", 1, 6000, 5000, 100000, 80, 0},
        {"at hard", 1, 6000, 5000, 6000, -500, 1},
        {"past extend, no finished iteration", 0, 6000, 5000, 100000, 100, 0},
        {"at hard, no finished iteration", 0, 6000, 5000, 6000, 100, 1},
    };
    for (const Case& c : cases) {
        search_limits.mode = MODE_THINK;
        time_checks_enabled = c.checks;
        stop_flag = 0;
        search_limits.extend = c.extend;
        search_limits.hard = c.hard;
        elapsed(c.elapsed);
        check_time(c.alpha);
        EXPECT_EQ(stop_flag, c.stops) << c.what;
        EXPECT_EQ(stopped_by_input, 0) << c.what;
    }
}

TEST_F(SearchTime, AnalysisStopsForInputOrItsTimeLimit) {
    search_limits.mode = MODE_ANALYZE;
    search_limits.hard = 1000;
    elapsed(0);
    check_time(0);
    EXPECT_EQ(stop_flag, 0);
    elapsed(2000);
    check_time(0);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_EQ(stopped_by_input, 0);
    stop_flag = 0;
    waiting = 1;
    elapsed(0);
    check_time(0);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_EQ(stopped_by_input, 1);
}

TEST_F(SearchTime, OtherModesDoNothing) {
    search_limits.mode = 0;
    waiting = 1;
    elapsed(1 << 24);
    search_limits.hard = 0;
    check_time(0);
    EXPECT_EQ(stop_flag, 0);
}

TEST_F(SearchTime, ExtendRuleStartsAfterTheSecondIterationOfThink) {
    struct Case { int mode, deepest, enabled; } cases[] = {
        {MODE_THINK, 1, 0}, {MODE_THINK, 2, 1}, {MODE_PONDER, 2, 0}, {MODE_ANALYZE, 2, 0},
    };
    for (const Case& c : cases) {
        search_limits.depth = c.deepest;
        think_quietly("3qk3/ppp5/8/8/8/8/PPP5/3QK3w--", c.mode);
        EXPECT_EQ(time_checks_enabled, c.enabled) << c.mode << " " << c.deepest;
    }
}

// Input is seen sooner where it matters: pondering (the opponent's move must be read at once),
// a short move, the endgame; a node cap below that is met exactly, one above it changes nothing.
TEST_F(SearchTime, InputIsSeenSoonerWhereItMatters) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";
    const char* ending = "3qk3/ppp5/8/8/8/8/PPP5/3QK3w--";
    const long long think = nodes_until_input_seen(start, MODE_THINK);
    const long long ponder = nodes_until_input_seen(start, MODE_PONDER);
    EXPECT_GT(ponder, 0);
    EXPECT_LT(ponder, think);
    EXPECT_EQ(nodes_until_input_seen(start, MODE_ANALYZE), think);
    EXPECT_EQ(nodes_until_input_seen(start, MODE_THINK, FAST_POLL_HARD_MS), think) << "hard at the fast-poll bound";
    EXPECT_EQ(nodes_until_input_seen(start, MODE_THINK, FAST_POLL_HARD_MS - 1), ponder) << "hard below it";
    EXPECT_EQ(nodes_until_input_seen(ending, MODE_THINK), ponder) << "endgame material";
    EXPECT_EQ(nodes_until_input_seen(start, MODE_THINK, NO_TIME_LIMIT, ponder / 2), ponder / 2) << "node cap";
    EXPECT_EQ(nodes_until_input_seen(start, MODE_THINK, NO_TIME_LIMIT, 6 * think), think) << "node cap above";
}

TEST_F(SearchTime, InputEndsTheSearchAtItsFirstPollThatReadsALine) {
    // Iterations 1 and 2 take far fewer nodes than one poll interval, so the poll that sees the
    // input ends the search: a ponder search polls often, so the opponent's move is read at once;
    // analysis goes on over the polls whose lines it drops (a node or so may follow while it
    // unwinds).
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";
    struct Case {
        const char* what;
        int mode, stopping_poll;
    } cases[] = {
        {"think", MODE_THINK, 1},
        {"ponder", MODE_PONDER, 1},
        {"analysis", MODE_ANALYZE, 3},
    };
    for (const Case& c : cases) {
        waiting = c.stopping_poll;
        waiting_calls = 0;
        stop_flag = stopped_by_input = 0;
        setup_position(start);
        search_limits.engine_side = WHITE;
        search_limits.mode = c.mode;
        testing::internal::CaptureStdout();
        const Move m = think();
        testing::internal::GetCapturedStdout();
        // The polls come every first_poll_nodes nodes: the search ends at the one that said so.
        EXPECT_GE(nodes, c.stopping_poll * first_poll_nodes) << c.what;
        EXPECT_LT(nodes, (c.stopping_poll + 1) * first_poll_nodes) << c.what;
        EXPECT_EQ(stopped_by_input, 1) << c.what;
        EXPECT_EQ(waiting_calls, c.stopping_poll) << c.what << ": one test of the input per poll";
        EXPECT_TRUE(is_legal(m)) << c.what << ": the move of the finished iterations";
    }
}

// Slow nodes also poll by the clock, so a GUI's "isready" or "ping" is not kept waiting for a
// poll interval of them; the multiples of the interval stay polls (a node cap is met exactly).
TEST_F(SearchTime, PollsComeByTheClockAsWellAsByTheCount) {
    clock_poll_ms = CLOCK_POLL_MS;
    const int slow = CLOCK_POLL_MS + 50;  // ms since the last poll: a clock poll is due
    struct Case { const char* what; int interval, since_start; long long n; bool due; } cases[] = {
        {"between node polls, soon after the start", 16384, 0, 1, false},
        {"between node polls, late", 16384, slow, 1, true},
        {"a node poll, soon after the start", 16384, 0, 16384, true},
        {"a node cap of 1000", 1000, 0, 1000, true},
        {"a node cap of 1", 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        poll_interval = c.interval;
        start_time = read_clock() - c.since_start;
        start_poll_clock();
        EXPECT_EQ(poll_step, 1) << c.what;
        EXPECT_EQ(clock_poll_due(c.n), c.due) << c.what;
    }
    // Right after a clock poll the next steps wait for the clock again.
    poll_interval = 16384;
    start_time = read_clock() - slow;
    start_poll_clock();
    EXPECT_TRUE(clock_poll_due(1));
    EXPECT_FALSE(clock_poll_due(2));
}

// The step grows while readings come fast, but stays a divisor below the interval, so the clock
// is still read and every multiple of the interval is still reached.
TEST_F(SearchTime, PollStepGrowsWithFastNodesAndStaysBelowTheInterval) {
    clock_poll_ms = CLOCK_POLL_MS;
    for (int interval : {16384, 1024, 1000, 997}) {
        poll_interval = interval;
        start_time = read_clock();
        start_poll_clock();
        long long n = 0;
        for (int i = 0; i < 200; ++i) {
            n += poll_step;
            clock_poll_due(n);
            ASSERT_LT(poll_step, interval == 1 ? 2 : interval) << interval;
            ASSERT_EQ(interval % poll_step, 0) << interval;
        }
        if (interval == 997) EXPECT_EQ(poll_step, 1);
        else EXPECT_GT(poll_step, 1) << interval;  // two hundred readings within a millisecond or so
    }
}

// Stopped before its first root move is searched to the end, think still answers a legal move.
TEST_F(SearchTime, StopBeforeTheFirstIterationStillGivesALegalMove) {
    // A crowded middle game whose first iteration takes far more than one poll interval.
    const char* crowded = "1R1b3b/1n1Pqp2/2rP1Npp/3PknPQ/1Pp3pP/n1RP1P2/2Bp1K2/q3B1r1w--";
    // want_nodes 0: it stops at its first poll.
    struct Case { const char* what; long long node_cap; int hard, waiting; long long want_nodes; } cases[] = {
        {"node cap 1", 1, NO_TIME_LIMIT, 0, 1},
        {"node cap 1000", 1000, NO_TIME_LIMIT, 0, 1000},
        {"hard limit 0", 0, 0, 0, 0},
        {"input waiting", 0, NO_TIME_LIMIT, 1, 0},
    };
    for (const Case& c : cases) {
        search_limits = SearchLimits{};
        search_limits.nodes = c.node_cap;
        search_limits.hard = c.hard;
        waiting = c.waiting;
        waiting_calls = 0;
        first_poll_nodes = 0;
        search_limits.engine_side = WHITE;
        setup_position(crowded);
        ASSERT_FALSE(legal_moves().empty());
        testing::internal::CaptureStdout();
        const Move m = think();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nodes, c.want_nodes ? c.want_nodes : first_poll_nodes) << c.what;
        EXPECT_GT(nodes, 0) << c.what;
        EXPECT_EQ(iteration_depth, 1) << c.what;
        EXPECT_TRUE(is_legal(m)) << c.what;
    }
}

TEST_F(SearchTime, NodeCapStopsEveryMode) {
    for (int mode : {MODE_THINK, MODE_PONDER, MODE_ANALYZE}) {
        search_limits.mode = mode;
        search_limits.nodes = 5000;
        stop_flag = 0;
        nodes = 4999;
        check_time(0);
        EXPECT_EQ(stop_flag, 0) << mode;
        nodes = 5000;
        check_time(0);
        EXPECT_EQ(stop_flag, 1) << mode;
    }
}

TEST_F(SearchTime, OneSecondBudgetEndsWithinTheHardLimitAndOnePoll) {
    search_limits.mode = MODE_THINK;
    search_limits.soft = search_limits.extend = search_limits.hard = 1000;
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

// Lines are read whole, without the white space around them; one longer than a command is
// reported as such and its rest is never read as a line of its own.
TEST(InputLines, WholeLinesWithoutSurroundingWhiteSpace) {
    const std::string fits(255, 'a');
    struct Case { const char* what; std::string input; std::vector<std::pair<int, std::string>> lines; } cases[] = {
        {"plain", "ping 7\n", {{LINE_READ, "ping 7"}}},
        {"carriage return first", "ping 7\n\rping 8\n", {{LINE_READ, "ping 7"}, {LINE_READ, "ping 8"}}},
        {"blanks, tabs, CR LF", " \t usermove e2e4 \r\n", {{LINE_READ, "usermove e2e4"}}},
        {"inner white space kept", "setboard  8/8 w\t- -\n", {{LINE_READ, "setboard  8/8 w\t- -"}}},
        {"empty and blank lines", "\n \r\n", {{LINE_READ, ""}, {LINE_READ, ""}}},
        {"no line end at the end", "quit", {{LINE_READ, "quit"}}},
        {"the longest line", fits + "\nping 1\n", {{LINE_READ, fits}, {LINE_READ, "ping 1"}}},
        {"trailing blanks past the end", fits + "   \t\r\n", {{LINE_READ, fits}}},
        {"one character more", fits + "b\nping 2\n", {{LINE_TOO_LONG, fits}, {LINE_READ, "ping 2"}}},
        {"a command hidden past the end", "name " + std::string(250, 'n') + "ping 31337\nping 3\n",
         {{LINE_TOO_LONG, "name " + std::string(250, 'n')}, {LINE_READ, "ping 3"}}},
        {"a very long line", std::string(100000, 'x') + "\nping 4\n", {{LINE_TOO_LONG, std::string(255, 'x')}, {LINE_READ, "ping 4"}}},
    };
    // Both forms of the reader: a command buffer, and a string (UCI's) kept to as many characters.
    for (const bool into_string : {false, true}) {
        for (const Case& c : cases) {
            std::FILE* f = std::tmpfile();
            ASSERT_NE(f, nullptr);
            std::fwrite(c.input.data(), 1, c.input.size(), f);
            std::rewind(f);
            char line[LINE_SIZE];
            std::string text_read;
            const auto read = [&] {
                if (into_string) return read_line_from(f, text_read, LINE_SIZE - 1);
                const int status = read_line_from(f, line, LINE_SIZE);
                text_read = line;
                return status;
            };
            for (const auto& [status, text] : c.lines) {
                EXPECT_EQ(read(), status) << c.what << (into_string ? " (string)" : "");
                EXPECT_EQ(text_read, text) << c.what << (into_string ? " (string)" : "");
            }
            EXPECT_EQ(read(), LINE_END_OF_INPUT) << c.what;
            std::fclose(f);
        }
    }
    char text[] = " \t\r ping 9 \r\n";
    trim_line(text);
    EXPECT_STREQ(text, "ping 9");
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
    ASSERT_EQ(read_input_line(line, sizeof line), LINE_READ);
    EXPECT_STREQ(line, "exit");
    EXPECT_EQ(input_available(), 0);

    close(fds[1]);  // the other end goes away: readable, and the read fails
    EXPECT_NE(input_available(), 0);
    EXPECT_EQ(read_input_line(line, sizeof line), 0);

    dup2(saved, STDIN_FILENO);
    close(saved);
    std::clearerr(stdin);
}

}  // namespace
