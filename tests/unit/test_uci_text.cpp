/*
 * Checks the text side of the UCI front end: how scores are printed, how option values and numbers
 * are read, and how the command loop copes with numbers far out of range. The first tests call one
 * function per table row and compare its answer. The last one starts the engine, puts a pipe in
 * place of standard input, runs uci_loop() on a prepared script and searches the captured output.
 * It has to put standard input back afterwards, since other tests in the same process share it.
 */
#include <gtest/gtest.h>

#include "search/engine.h"

#include "board/position.h"
#include "frontend/uci.h"
#include "frontend/uci_go.h"
#include "frontend/options.h"
#include "frontend/uci_options.h"
#include "search/hash.h"
#include "frontend/numbers.h"
#include "test_start.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// A mate score is MATE less the number of plies to the mate, and the text counts whole moves,
// rounded up: MATE - 3 is three plies, so (3 + 1) / 2 = 2 moves. MATE_SHOWN_BOUND itself is still
// printed in centipawns.
TEST(UciText, ScoresInCentipawnsOrMovesToMate) {
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {
        {0, "cp 0"},
        {-37, "cp -37"},
        {29999, "cp 29999"},        // a bitbase win without a distance
        {MATE_SHOWN_BOUND, "cp 32255"},
        {MATE - 66, "mate 33"},     // a bitbase mate, 66 plies from the root: beyond the search's bound
        {-(MATE - 66), "mate -33"},
        {MATE_BOUND, "mate 32"},
        {MATE - 1, "mate 1"},       // mates with its next move
        {MATE - 3, "mate 2"},
        {MATE - 4, "mate 2"},       // cannot happen at the root, still whole moves
        {-(MATE - 2), "mate -1"},   // mated after one move of its own
        {-(MATE - 4), "mate -2"},
        {-MATE, "mate 0"},          // mated now
    };
    for (const Case& c : cases) EXPECT_EQ(uci_score_text(c.score), c.text) << c.score;
}

// A number out of range is accepted and moved to the nearest limit, so "99999" gives 4095 and "-5"
// gives 1. Text that is not wholly a number is refused, even when it starts with one, as in "12x".
TEST(UciText, OptionValuesClampedOrRefused) {
    struct Case {
        const char* text;
        int ok;
        int value;
    };
    const EngineOption& hash = *find_option("hash", OPTION_UCI, true);
    const EngineOption& own_book = *find_option("OwnBook", OPTION_UCI);
    const Case spins[] = {
        {"16", 1, 16}, {"99999", 1, 4095}, {"-5", 1, 1}, {"+7", 1, 7}, {"99999999999999999999999", 1, 4095},
        {"", 0, 0}, {"abc", 0, 0}, {"12x", 0, 0}, {"1 2", 0, 0}, {"-", 0, 0},
    };
    for (const Case& c : spins) {
        int v = 0;
        EXPECT_EQ(read_option_value(hash, OPTION_UCI, c.text, &v) == VALUE_READ, c.ok == 1) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const Case checks[] = {{"true", 1, 1}, {"FALSE", 1, 0}, {"True", 1, 1}, {"yes", 0, 0}, {"", 0, 0}, {"1", 0, 0}};
    for (const Case& c : checks) {
        // Starting at -1 lets the "FALSE" row prove that a 0 was really stored.
        int v = -1;
        EXPECT_EQ(read_option_value(own_book, OPTION_UCI, c.text, &v) == VALUE_READ, c.ok == 1) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// A clamped number still counts as read: "+9" with the range 0 to 5 gives 5. The column used
// counts the characters up to the end pointer, leading white space and sign included, so "  \t-7
// x" uses 5. With no digits the result is 0 and the value keeps the -1 set below.
TEST(Numbers, ReadClampedTakesAnyLengthAndClamps) {
    struct Case { const char* text; long long lo, hi; int ok; long long value; std::size_t used; } cases[] = {
        {"42", 0, 100, 1, 42, 2},
        {"  \t-7 x", -10, 10, 1, -7, 5},
        {"+9", 0, 5, 1, 5, 2},
        {"9223372036854775807", 0, 1000, 1, 1000, 19},
        {"99999999999999999999999999", LLONG_MIN, LLONG_MAX, 1, LLONG_MAX, 26},
        {"-99999999999999999999999999", LLONG_MIN, LLONG_MAX, 1, -LLONG_MAX, 27},
        {"-5", 0, 10, 1, 0, 2},
        {"12abc", 0, 100, 1, 12, 2},
        {"abc", 0, 100, 0, -1, 0},
        {"-", 0, 100, 0, -1, 0},
        {"", 0, 100, 0, -1, 0},
    };
    for (const Case& c : cases) {
        long long v = -1;
        const char* end = nullptr;
        EXPECT_EQ(read_clamped(c.text, c.lo, c.hi, &v, &end), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        if (c.ok) {
            EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << c.text;
        }
    }
}

// The UCI loop fed over a pipe standing in for standard input: numbers past every range are
// clamped (the sanitizer build reports any overflow), and every search still ends with its move.
TEST(UciLoop, HugeNumbersNeitherOverflowNorHang) {
    ASSERT_TRUE(start_test_engine());
    // White has a mate in one here, so every search can finish quickly whatever limits it was
    // given, and its move starts from f7.
    const char* mate_in_one = "position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1";
    const std::string script = std::string(mate_in_one) + "\n"
        "go mate 9223372036854775807\n"
        "go mate -9223372036854775808\n"
        "go depth 99999999999999999999 mate 3\n"
        "go nodes -99999999999 depth 2\n"
        "go wtime 9223372036854775807 btime 1 winc 9223372036854775807 movestogo 9223372036854775807 depth 2\n"
        "go wtime -9223372036854775808 btime -1 winc -5\n"
        "go movetime 99999999999999999999 depth 2\n"
        "setoption name Bitbase Cache MB value -99999999999999999999\n"
        "setoption name Bitbase Men value 99999999999999999999\n"
        "isready\n"
        "quit\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The whole script is written before anything reads the pipe. That works because it is short;
    // a script larger than the pipe's buffer would block here for ever.
    ASSERT_EQ(write(fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fds[1]);
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);
    // An end of file or error mark left on stdin by earlier reading would outlive the change of
    // descriptor and could make the loop see no input.
    std::clearerr(stdin);
    // From here until standard input is restored there is no ASSERT_, because its early return
    // would leave the capture running and the pipe in place.
    testing::internal::CaptureStdout();
    uci_loop();
    const std::string out = testing::internal::GetCapturedStdout();
    dup2(saved, STDIN_FILENO);
    close(saved);
    std::clearerr(stdin);
    std::size_t bestmoves = 0;
    for (std::size_t at = out.find("bestmove f7"); at != std::string::npos; at = out.find("bestmove f7", at + 1))
        ++bestmoves;
    // One for each "go" line of the script: two with mate, one each with depth, nodes and
    // movetime, and two with wtime.
    EXPECT_EQ(bestmoves, 7u) << out;  // the queen mates at once (g7, f8 or e8)
    // "isready" comes after the two setoption lines, so this answer shows that the loop got past
    // their huge values.
    EXPECT_NE(out.find("readyok"), std::string::npos) << out;
}

}  // namespace
