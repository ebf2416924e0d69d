#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "frontend/xboard.h"
#include "search/timecontrol.h"
#include "test_start.h"

namespace {

class XboardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_test_engine());
        moves_per_control = increment_ms = own_time_ms = moves_to_go = 0;
        max_depth = time_budget = time_soft = time_extend = time_hard = 0;
        run("new");
    }

    // Runs one line and answers what it printed.
    static std::string run(const char* line) {
        ::testing::internal::CaptureStdout();
        xboard_execute(line);
        return ::testing::internal::GetCapturedStdout();
    }

    static void expect_limits(int depth, int budget, int soft, int extend, int hard) {
        EXPECT_EQ(max_depth, depth);
        EXPECT_EQ(time_budget, budget);
        EXPECT_EQ(time_soft, soft);
        EXPECT_EQ(time_extend, extend);
        EXPECT_EQ(time_hard, hard);
    }
};

TEST_F(XboardCommands, FortyMovesLevelThenTime) {
    run("level 40 5 0");
    run("e2e4");  // the engine plays Black, now at hply 1
    ASSERT_EQ(pos.hply, 1);
    run("time 30000");
    EXPECT_EQ(own_time_ms, 300000);
    EXPECT_EQ(moves_to_go, 40);
    expect_limits(100, 299700, 3746, 11238, 61163);
}

TEST_F(XboardCommands, IncrementLevel) {
    run("level 0 2 12");
    EXPECT_EQ(moves_per_control, 0);
    EXPECT_EQ(increment_ms, 12000);
    run("time 6000");  // 60 s: R = 59700 is more than three increments
    expect_limits(100, 12000 + 1990, 6995, 20985, 55960);
}

TEST_F(XboardCommands, FixedTimeAndDepth) {
    run("st 10");
    EXPECT_EQ(own_time_ms, 10000);
    expect_limits(100, 10000, 10000, 10000, 10000);

    struct Case {
        const char* line;
        int depth;
    };
    // think runs depth - 1 iterations, so "sd" never goes below 2.
    const Case cases[] = {{"sd 150", 100}, {"sd 7", 7}, {"sd 1", 2}, {"sd 0", 2}, {"sd -5", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run(c.line);
        expect_limits(c.depth, NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT);
    }
}

TEST_F(XboardCommands, MissingNumbersChangeNothing) {
    run("level 40 5 3");
    run("st 3");
    for (const char* line : {"level", "st", "sd", "time", "st x", "level 40"}) {
        SCOPED_TRACE(line);
        run(line);
        EXPECT_EQ(moves_per_control, 40);
        EXPECT_EQ(increment_ms, 3000);
        EXPECT_EQ(own_time_ms, 3000);
        expect_limits(100, 3000, 3000, 3000, 3000);
    }
    EXPECT_EQ(run("ping 7"), "pong 7\n");
    EXPECT_EQ(run("ping"), "pong 7\n");
}

TEST_F(XboardCommands, HugeNumbersSaturate) {
    run("time 2147483647");
    EXPECT_EQ(own_time_ms, INT_MAX);
    EXPECT_GT(time_hard, 0);
    run("st 2147483647");
    EXPECT_EQ(time_hard, INT_MAX);
    run("level 0 1 2147483647");
    EXPECT_EQ(increment_ms, INT_MAX);
}

TEST_F(XboardCommands, SidesAndModes) {
    EXPECT_EQ(computer_side, BLACK);
    run("force");
    EXPECT_EQ(computer_side, EMPTY);
    run("go");
    EXPECT_EQ(computer_side, WHITE);
    run("hard");
    EXPECT_EQ(ponder, 1);
    run("easy");
    EXPECT_EQ(ponder, 0);

    // "white" and "black" hand the move to that colour and keep the key in step.
    run("e2e4");
    run("white");
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(computer_side, BLACK);
    EXPECT_EQ(pos.hash, position_key());
    run("black");
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(pos.hash, position_key());

    for (const char* line : {"result 1-0 {White mates}", "?"}) {
        run("go");
        run(line);
        EXPECT_EQ(computer_side, EMPTY) << line;
    }
}

TEST_F(XboardCommands, UndoAndRemove) {
    run("undo");
    EXPECT_EQ(pos.hply, 0);
    run("e2e4");
    run("remove");
    EXPECT_EQ(pos.hply, 1);
    run("e7e5");
    run("remove");
    EXPECT_EQ(pos.hply, 0);
    run("e2e4");
    run("undo");
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(pos.side, WHITE);
}

TEST_F(XboardCommands, SetboardAndVariant) {
    run("variant fischerandom");
    EXPECT_STREQ(pos.variant, "fischerandom");
    run("new");
    EXPECT_STREQ(pos.variant, "normal");

    run("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.piece[52], PAWN);
    EXPECT_EQ(computer_side, EMPTY);
    // Short lines take "-" for what is missing and never crash.
    for (const char* line : {"setboard", "setboard 8/8", "setboard 4k3/8/8/8/8/8/8/4K3 w"}) {
        SCOPED_TRACE(line);
        run(line);
        EXPECT_EQ(computer_side, EMPTY);
    }
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.castle, 0);
}

TEST_F(XboardCommands, Replies) {
    struct Case {
        const char* line;
        const char* output;
    };
    const Case cases[] = {
        {"rejected ics", "feature rejected\n"},
        {"usermove e2e4", "Error (unknown command): usermove\n"},
        {"e9e4", "Illegal move: e9e4\n"},
        {"e2e5", "Illegal move: e2e5\n"},
        {"e7e5", "Illegal move: e7e5\n"},
        {"accepted ping", ""},
        {"otim 500", ""},
        {".", ""},
        {"   ", ""},  // keeps the previous word ".", which prints nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), c.output) << c.line;
    }
    EXPECT_EQ(pos.hply, 0);
    const std::string features = run("protover 2");
    EXPECT_EQ(features.rfind("feature myname=\"Brenvik v.4.89\" ping=1 setboard=1", 0), 0u);
    EXPECT_NE(features.find("\nfeature done=1\n"), std::string::npos);
    EXPECT_EQ(xboard_execute("quit"), 1);
}

}  // namespace
