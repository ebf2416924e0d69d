/*
 * Checks the xboard front end by sending single command lines to xboard_execute() and looking at
 * what they print, at the global game state and at the limits that xboard_move_limits() works out
 * from the clock commands. xboard_execute() does not play the engine's reply, so a test can enter
 * moves for both sides. State lasts from one line to the next, and the fixture starts the engine
 * and resets the clock and game before each test. The last test covers the input poll used during
 * analysis, with a pipe as standard input.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "frontend/timeallot.h"
#include "frontend/xboard.h"
#include "search/input.h"
#include "search/timecontrol.h"
#include "test_start.h"

namespace {

class XboardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_test_engine());
        reset_clock();
    }

    // Both lines are needed between the rows of a table: a fixed move time or depth cap holds
    // until something ends it, and would leak into the next row. Afterwards a move gets 99 plies
    // and 2000, 3000 and 5000 ms.
    static void reset_clock() {
        run("level 0 0 0");  // no clock
        run("new");          // no fixed move time, no depth cap
    }

    // Runs one line and answers what it printed.
    static std::string run(const char* line) {
        ::testing::internal::CaptureStdout();
        xboard_execute(line);
        return ::testing::internal::GetCapturedStdout();
    }

    // The soft, extend and hard limits are in milliseconds, while "time" counts hundredths of a
    // second and "st" seconds.
    static void expect_limits(int depth, int soft, int extend, int hard) {
        const SearchLimits l = xboard_move_limits();
        EXPECT_EQ(l.mode, MODE_THINK);
        EXPECT_EQ(l.depth, depth);
        EXPECT_EQ(l.soft, soft);
        EXPECT_EQ(l.extend, extend);
        EXPECT_EQ(l.hard, hard);
    }
};

constexpr int NO = NO_TIME_LIMIT;

// The limits of the engine's next move after these clock commands (the engine plays Black).
TEST_F(XboardCommands, ClockCommandsGiveTheseLimits) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;
        int depth, soft, extend, hard;
    };
    // Worked rows: "time 30000" is 300000 ms; less the reserve of 300 and shared over 40 moves
    // that is 7492, and half of it gives the soft limit 3746. "st 10" is 10000 ms less a margin of
    // 50, so 9950. "st 1" with "time 50" has a clock of only 500 ms, and 500 - 300 = 200 caps it.
    // In "level 0 1 2" with "time 500" the hard limit is 3/4 of the 2000 ms increment.
    const Case cases[] = {
        {"nothing said: a move within seconds", {}, 99, 2000, 3000, 5000},
        {"40 moves in 5 minutes at hply 1", {"level 40 5 0", "e2e4", "time 30000"}, 99, 3746, 11238, 61163},
        {"the level's base is the clock until a time", {"level 40 5 0", "e2e4"}, 99, 3746, 11238, 61163},
        {"increment in whole seconds", {"level 0 2 12", "time 6000"}, 99, 6995, 20985, 55960},
        {"10 s + 0.1 s as cutechess sends it", {"level 0 0:10 0.1", "time 1000"}, 99, 211, 634, 1692},
        {"1 s + 0.01 s, below 3 s: depth capped", {"level 0 1 0.01", "time 100"}, 49, 16, 49, 132},
        {"increments with a move count", {"level 40 1 1", "time 6000"}, 99, 1495, 4485, 11960},
        {"hard limit capped by the clock", {"level 0 1 2", "time 700"}, 99, 1111, 3334, 6700},
        {"short clock lives on the increment", {"level 0 1 2", "time 500"}, 99, 750, 1500, 1500},
        {"clock below the reserve", {"time 20"}, 49, 0, 0, 4},
        {"st alone: less the margin", {"st 10"}, 99, 9950, 9950, 9950},
        {"st in decimal seconds", {"st 1.5"}, 99, 1450, 1450, 1450},
        {"st 0 moves at once", {"st 0"}, 99, 0, 0, 0},
        {"st with its own time as the clock", {"st 1", "time 100"}, 99, 950, 950, 950},
        {"st stays, a shorter clock caps it", {"st 1", "time 50"}, 99, 200, 200, 200},
        {"st stays over a later, larger clock", {"st 1", "time 100", "time 5000"}, 99, 950, 950, 950},
        {"level ends st", {"st 1", "level 40 5 0"}, 99, 3746, 11238, 61163},
        {"new ends st", {"st 1", "new"}, 99, 2000, 3000, 5000},
        {"sd alone: no time limit", {"sd 5"}, 5, NO, NO, NO},
        {"sd stays over time and level", {"sd 5", "level 40 5 0", "e2e4", "time 30000"}, 5, 3746, 11238, 61163},
        {"sd under a low clock keeps the lower cap", {"sd 60", "time 200"}, 49, 21, 63, 346},
        {"sd above the deepest", {"sd 150"}, 99, NO, NO, NO},
        {"sd 1 and below: one ply", {"sd 0"}, 1, NO, NO, NO},
        {"next sd replaces it", {"sd 3", "sd 7"}, 7, NO, NO, NO},
        {"new ends sd", {"sd 5", "new"}, 99, 2000, 3000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_clock();
        for (const char* line : c.lines) run(line);
        expect_limits(c.depth, c.soft, c.extend, c.hard);
    }
}

// "st 3" comes after the level line because a valid level ends a fixed move time. That also makes
// the test sharp: if an incomplete "level 40" were carried out, the limits would no longer be 3 s
// less the margin.
TEST_F(XboardCommands, MissingNumbersChangeNothing) {
    run("level 40 5 3");
    run("st 3");
    for (const char* line : {"level", "st", "sd", "time", "st x", "level 40", "level 40 x 3", "time x"}) {
        SCOPED_TRACE(line);
        run(line);
        expect_limits(99, 3000 - FIXED_TIME_MARGIN_MS, 3000 - FIXED_TIME_MARGIN_MS, 3000 - FIXED_TIME_MARGIN_MS);
    }
    EXPECT_EQ(run("ping 7"), "pong 7\n");
    // Without a number, ping answers with the last one it was given.
    EXPECT_EQ(run("ping"), "pong 7\n");
}

TEST_F(XboardCommands, HugeNumbersSaturate) {
    // In hundredths of a second, this value times ten no longer fits an int. A wrapped product
    // could turn negative, so a hard limit above 0 is what is checked.
    run("time 2147483647");
    EXPECT_GT(xboard_move_limits().hard, 0);
    run("st 2147483647");
    EXPECT_EQ(xboard_move_limits().hard, INT_MAX - FIXED_TIME_MARGIN_MS);
    // An increment above the clock comes with the move: the move lives on 3/4 of it.
    run("level 0 1 2147483647");
    // The product is formed in long long, since INT_MAX * 75 overflows an int.
    EXPECT_EQ(xboard_move_limits().hard, static_cast<int>(INT_MAX * 75LL / 100));
    run("level 0 99999999999 0");
    EXPECT_GT(xboard_move_limits().hard, 0);
}

// Numbers beyond every range are clamped to the largest (or smallest) meaningful value, never
// cut to their low 32 bits.
TEST_F(XboardCommands, NumbersPastTheIntRangeClampInsteadOfWrapping) {
    run("sd 4294967297");  // 2^32 + 1: its low bits say 1
    EXPECT_EQ(xboard_move_limits().depth, MAX_SEARCH_DEPTH);
    run("sd -99999999999999999999999");
    EXPECT_EQ(xboard_move_limits().depth, 1);
    // 4294967303 is 2^32 + 7, so a reader that kept only the low 32 bits would answer "pong 7".
    // Clamping gives the largest int instead, and the smallest for the negative number.
    struct Case { const char* line; const char* reply; } replies[] = {
        {"ping 4294967303", "pong 2147483647\n"},
        {"ping -4294967303", "pong -2147483648\n"},
        {"ping 99999999999999999999999999", "pong 2147483647\n"},
        {"ping 12", "pong 12\n"},
    };
    for (const Case& c : replies) EXPECT_EQ(run(c.line), c.reply) << c.line;
    reset_clock();
    run("time 4294967296");  // low bits 0: no time at all
    EXPECT_GT(xboard_move_limits().hard, 1000000);
    run("time -99999999999999999999");
    EXPECT_LT(xboard_move_limits().hard, 1000);
    reset_clock();
    run("level 4294967336 5 0");  // low bits 40
    run("time 30000");
    const int huge_control = xboard_move_limits().soft;
    run("level 40 5 0");
    run("time 30000");
    // The count 4294967336 is 2^32 + 40. Cut to its low bits it would be the same control as
    // "level 40 5 0" and both soft limits would be equal. Clamped, the clock is shared over far
    // more moves, so its limit must be smaller.
    EXPECT_LT(huge_control, xboard_move_limits().soft);
}

TEST_F(XboardCommands, SidesAndModes) {
    EXPECT_EQ(computer_side, BLACK);
    run("force");
    EXPECT_EQ(computer_side, EMPTY);
    // "go" gives the engine the side to move, which is White at the start; "force" before it left
    // the engine with no side.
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
    // position_key() serves as the reference: a change of side that did not reach pos.hash would
    // make the two differ.
    EXPECT_EQ(pos.hash, position_key());
    run("black");
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(pos.hash, position_key());

    // "?" only stops the engine's own search; with none running it does nothing.
    run("go");
    run("?");
    EXPECT_EQ(computer_side, pos.side);
    run("result 1-0 {White mates}");
    EXPECT_EQ(computer_side, EMPTY);
}

TEST_F(XboardCommands, BlankLinesDoNothing) {
    run("e2e4");
    run("e7e5");
    run("undo");
    // The command before this loop was "undo", so a blank line that repeated the last command
    // would take hply from 1 to 0.
    for (const char* line : {"", " ", "\t", " \t \r\n", "\n"}) {
        EXPECT_EQ(run(line), "") << '"' << line << '"';
        EXPECT_EQ(pos.hply, 1) << '"' << line << '"';
    }
    // The move is legal only with Black to move after e2e4, so it also shows that the blank lines
    // left the position alone. "usermove" plays a move just as the bare move text does.
    run("usermove e7e5");
    EXPECT_EQ(pos.hply, 2);
}

TEST_F(XboardCommands, UndoAndRemove) {
    run("undo");
    EXPECT_EQ(pos.hply, 0);
    run("e2e4");
    run("remove");
    // "remove" takes back two plies, one move of each side. With a single ply played it does
    // nothing, so hply stays 1, while "undo" further down takes back one ply.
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
    // Squares count from a8 = 0 along each rank and then down, so e2 is 6 * 8 + 4 = 52.
    EXPECT_EQ(pos.piece[52], PAWN);
    EXPECT_EQ(computer_side, EMPTY);
    // Short lines take "-" for what is missing and never crash.
    for (const char* line : {"setboard", "setboard 8/8", "setboard 4k3/8/8/8/8/8/8/4K3 w"}) {
        SCOPED_TRACE(line);
        run(line);
        EXPECT_EQ(computer_side, EMPTY);
    }
    // The last line of the loop stops after the side to move. Its missing castling field counts as
    // "-", so no right to castle is left.
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.castle, 0);
}

TEST_F(XboardCommands, Replies) {
    struct Case {
        const char* line;
        const char* output;
    };
    const Case cases[] = {
        {"rejected ics", ""},
        {"usermove e9e4", "Illegal move: e9e4\n"},
        {"e9e4", "Illegal move: e9e4\n"},
        {"e2e5", "Illegal move: e2e5\n"},
        {"e7e5", "Illegal move: e7e5\n"},
        {"accepted ping", ""},
        {"otim 500", ""},
        {".", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), c.output) << c.line;
    }
    // None of the refused moves above was played.
    EXPECT_EQ(pos.hply, 0);
    const std::string features = run("protover 2");
    // rfind() with position 0 can match only at the start, so this is a test for a prefix. The
    // list has to open with done=0, which asks xboard to wait, and close with done=1, which ends
    // the waiting.
    EXPECT_EQ(features.rfind("feature done=0\nfeature myname=\"Brenvik v.4.89\" ping=1 setboard=1", 0), 0u);
    // The closing text is 16 characters long: 14 for "feature done=1" and a line end on each side.
    EXPECT_EQ(features.substr(features.size() - 16), "\nfeature done=1\n");
    EXPECT_EQ(run("protover 1"), "");
    // Called directly because run() drops the return value; 1 is the answer to "quit".
    EXPECT_EQ(xboard_execute("quit"), 1);
}

// While xboard analyses, the search's poll reads the waiting lines: it goes on over "." and blank
// lines and stops for any other line (which the loop then carries out: tests/e2e
// test_search_polling). Standard input is a pipe here.
TEST_F(XboardCommands, AnalysisGoesOnOverDotsAndBlanksAndKeepsAnyOtherLine) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);
    std::clearerr(stdin);
    struct Case { const char* line; int stops; } cases[] = {
        {".", 0}, {"  .", 0}, {"", 0}, {" \t ", 0}, {". ", 0},
        {"..", 1}, {"exit", 1}, {"   exit", 1}, {"e2e4", 1}, {"ping 3", 1}, {"setboard 8/8/8/8/8/8/8/K6k w - -", 1},
    };
    // The write end is still open and the pipe empty, so a poll that tried to read here would
    // block instead of answering 0.
    EXPECT_EQ(poll_analysis_input(), 0) << "nothing waiting";
    for (const Case& c : cases) {
        const std::string sent = std::string(c.line) + "\n";
        ASSERT_EQ(write(fds[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        EXPECT_EQ(poll_analysis_input(), c.stops) << '"' << c.line << '"';
        // The poll takes the line off the input even when it answers 1. Nothing is then left
        // waiting, so each row meets only its own line.
        EXPECT_EQ(input_available(), 0) << '"' << c.line << "\" is read";
    }
    close(fds[1]);
    dup2(saved, STDIN_FILENO);
    close(saved);
    // Clears any mark the pipe left on stdin, so that a later test can read from the restored
    // descriptor.
    std::clearerr(stdin);
}

}  // namespace
