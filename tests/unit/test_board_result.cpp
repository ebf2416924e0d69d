// The result line after a move: mate, stalemate, repetition, fifty moves, material.
#include <gtest/gtest.h>

#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/result.h"
#include "test_board_support.h"

using board_test::setup_fen;
using board_test::square;

namespace {

// Gives back what check_game_result prints for the position as it stands, an empty string when it
// prints nothing. The position must be unchanged afterwards, because the repetition tests play on
// from it.
std::string result_line() {
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    // Taken after generation, so only changes made by check_game_result count.
    const auto before = board_test::snapshot();
    testing::internal::CaptureStdout();
    check_game_result(n, list);
    // Ends the capture before the check below, whose failure message would otherwise land in the
    // captured text.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(board_test::same_position(before));
    return out;
}

// ASSERT needs a void function, and its failure leaves only play, not the test that called it. A
// return of 1 means the move was accepted and is now on the board.
void play(const char* from, const char* to, int type = MOVE_NORMAL) {
    ASSERT_EQ(make_move(square(from), square(to), type, 0), 1) << from << to;
}

}  // namespace

// An empty line means the game goes on. The bishop pairs differ in square colour: c8 and f1 are
// both light, a draw, while f8 is dark and f1 light, so nothing is printed.
TEST(BoardResult, LinesFromPositions) {
    struct Case {
        const char* what;
        const char* fen;
        const char* line;
    } const cases[] = {
        {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "0-1 {Black mates}\n"},
        {"back-rank mate of Black", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}\n"},
        {"stalemate, White to move", "8/8/8/8/8/5k2/5p2/5K2 w - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"stalemate, Black to move", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"mate outranks fifty moves", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 100 3", "0-1 {Black mates}\n"},
        {"fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80", "1/2-1/2 {Draw by 50 move rule}\n"},
        {"ninety-nine half-moves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", ""},
        {"king against king", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"white knight", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"white bishop", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"black knight", "4kn2/8/8/8/8/8/8/4K3 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"black bishop", "4kb2/8/8/8/8/8/8/4K3 b - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"knight against knight", "4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", ""},
        {"knight against bishop", "4kb2/8/8/8/8/8/8/4KN2 w - - 0 1", ""},
        {"bishop against knight", "4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", ""},
        {"bishops on light squares", "2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"bishops on different colours", "4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", ""},
        {"two white knights", "4k3/8/8/8/8/8/8/4KNN1 w - - 0 1", ""},
        {"a single pawn", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", ""},
        {"a rook", "4k3/8/8/8/8/8/8/4K2r w - - 0 1", ""},
        {"the initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        // The compact text carries no counter; the FEN's half-move number is put in by hand.
        if (std::string(c.fen).find(" 100 ") != std::string::npos) pos.fifty = 100;
        // The blanks on both sides keep the match to a whole field. Set-up leaves the counter at 0
        // for the other rows. The values 99 and 100 fix where the rule starts: 99 prints nothing,
        // 100 the draw.
        if (std::string(c.fen).find(" 99 ") != std::string::npos) pos.fifty = 99;
        EXPECT_EQ(result_line(), c.line) << c.what;
    }
}

// The initial position is itself the first occurrence; half-moves 4 and 8 bring the second and
// third. The position after half-move 1 has come up only twice by then, at 1 and 5, so the earlier
// lines stay empty.
TEST(BoardResult, KnightShuffleRepeatsOnTheEighthHalfMove) {
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char* const moves[8][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"},
                                     {"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    for (int i = 0; i < 8; ++i) {
        play(moves[i][0], moves[i][1]);
        EXPECT_EQ(result_line(), i == 7 ? "1/2-1/2 {Draw by repetition}\n" : "") << "half-move " << i + 1;
    }
    // A fourth occurrence is not announced again.
    for (int i = 0; i < 4; ++i) play(moves[i][0], moves[i][1]);
    // After twelve half-moves the initial position stands for the fourth time, and only the third
    // is announced.
    EXPECT_EQ(result_line(), "");
}

TEST(BoardResult, PawnMoveRestartsTheRepetitionWindow) {
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char* const before[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}, {"g1", "f3"}, {"g8", "f6"}};
    for (const auto& m : before) play(m[0], m[1]);
    // A pawn move cannot be undone, so no earlier position can return. The position after it, with
    // the knights on f3 and f6, is the new first occurrence, and the moves below come back to it
    // at half-moves 4 and 8.
    play("a2", "a3");
    EXPECT_EQ(pos.fifty, 0);
    const char* const after[8][2] = {{"f6", "g8"}, {"f3", "g1"}, {"g8", "f6"}, {"g1", "f3"},
                                     {"f6", "g8"}, {"f3", "g1"}, {"g8", "f6"}, {"g1", "f3"}};
    for (int i = 0; i < 8; ++i) {
        play(after[i][0], after[i][1]);
        EXPECT_EQ(result_line(), i == 7 ? "1/2-1/2 {Draw by repetition}\n" : "") << "half-move " << i + 1;
    }
}

TEST(BoardResult, EmptyListIsNoLegalMove) {
    setup_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    testing::internal::CaptureStdout();
    // A count of 0 decides before anything else: this position with its real list is a draw by
    // insufficient material in the table above, yet here it is stalemate. The null list must not
    // be read.
    check_game_result(0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1/2-1/2 {Stalemate}\n");
}
