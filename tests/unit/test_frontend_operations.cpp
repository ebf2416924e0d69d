// The engine's operations the front ends share: set-ups from a FEN or a compact text, in the
// castling notation each protocol asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/config.h"
#include "board/fen.h"
#include "board/position.h"
#include "frontend/movetext.h"
#include "frontend/operations.h"
#include "test_start.h"

namespace {

// Variant, position and castling notation are globals, so each test begins in normal chess at the
// start position, and the variant and notation found before it are put back afterwards. The
// position itself is not restored.
class FrontendOperations : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local is initialised once per process, so later tests reuse the result of the
        // first start instead of starting the engine again.
        static const bool started = start_test_engine();
        ASSERT_TRUE(started);
        saved_variant_ = pos.variant;
        std::memcpy(saved_notation_, settings.castling_notation, sizeof saved_notation_);
        set_variant("normal");
        setup_position(START_POSITION);
    }
    void TearDown() override {
        set_variant(saved_variant_.c_str());
        std::memcpy(settings.castling_notation, saved_notation_, sizeof saved_notation_);
    }

private:
    std::string saved_variant_;
    char saved_notation_[SETTING_TEXT_SIZE];
};

// Castle 15 is all four rights. The board with rooks on b and g becomes Chess960 in two ways:
// through KQkq with Chess960 asked for, or through GBgb, whose file letters turn it on although
// the argument is 0.
TEST_F(FrontendOperations, SetUpFenInTheNotationGiven) {
    struct Case {
        const char* what;
        const char* fen;
        int chess960;
        const char* notation;
        int result, is_chess960, castle, rook_wk, rook_wq;
    } const cases[] = {
        {"normal chess", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "OO", SET_UP, 0, 15, H1, A1},
        {"Chess960 asked for, KQkq for the outermost rooks", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -", 1, "OO",
         SET_UP, 1, 15, G1, B1},
        {"rook files make it Chess960", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb -", 0, "HAha", SET_UP, 1, 15, G1, B1},
        {"broken", "r3k2r/8/8 w KQkq -", 0, "OO", SET_UP_BROKEN_FEN, -1, -1, -1, -1},
        {"unreachable", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", 0, "OO", SET_UP_UNREACHABLE, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Every row begins from the same variant and board, so a refused set-up can be recognised
        // by the pawn on e2, and a Chess960 row does not carry over into the next.
        set_variant("normal");
        setup_position(START_POSITION);
        // The settings' notation is not the one asked for, and is left as it was.
        std::strcpy(settings.castling_notation, std::strcmp(c.notation, "OO") == 0 ? "HAha" : "OO");
        const std::string before = settings.castling_notation;
        int is_chess960 = -1;
        EXPECT_EQ(set_up_fen(c.fen, c.chess960, c.notation, &is_chess960), c.result) << c.what;
        EXPECT_EQ(settings.castling_notation, before) << c.what;
        // A refusal ends the checks here, which is why those rows carry -1 in the remaining
        // columns.
        if (c.result != SET_UP) {
            // The position is the start position still.
            EXPECT_EQ(pos.piece[E2], PAWN) << c.what;
            EXPECT_STREQ(pos.variant, "normal") << c.what;
            continue;
        }
        EXPECT_EQ(is_chess960, c.is_chess960) << c.what;
        EXPECT_STREQ(pos.variant, c.is_chess960 ? "fischerandom" : "normal") << c.what;
        EXPECT_EQ(pos.castle, c.castle) << c.what;
        if (c.rook_wk >= 0) {
            EXPECT_EQ(pos.castle_rook[ROOK_WK], c.rook_wk) << c.what;
            EXPECT_EQ(pos.castle_rook[ROOK_WQ], c.rook_wq) << c.what;
        }
    }
}

// The compact text runs board, side, castling and en passant together without spaces. Unlike
// set_up_fen(), the call is given no Chess960 choice and has to leave the variant in force alone.
TEST_F(FrontendOperations, SetUpReachableKeepsTheVariantAndRefusesWhatNoGameReaches) {
    set_variant("fischerandom");
    EXPECT_EQ(set_up_reachable("1r2k1r1/8/8/8/8/8/8/1R2K1R1wGBgb-", "HAha"), SET_UP);
    EXPECT_STREQ(pos.variant, "fischerandom");
    EXPECT_EQ(pos.castle, 15);
    // A compact text keeps KQkq as written: "OO" reads them, "HAha" only rook files.
    EXPECT_EQ(set_up_reachable("1r2k1r1/8/8/8/8/8/8/1R2K1R1wKQkq-", "OO"), SET_UP);
    EXPECT_EQ(pos.castle, 15);
    // K and Q are not files from a to h, so under HAha no right is read; the set-up still
    // succeeds, with castle 0 instead of a refusal.
    EXPECT_EQ(set_up_reachable("1r2k1r1/8/8/8/8/8/8/1R2K1R1wKQkq-", "HAha"), SET_UP);
    EXPECT_EQ(pos.castle, 0);
    EXPECT_EQ(set_up_reachable("4k3/8/8/8/8/8/8/3KK3w--", "HAha"), SET_UP_UNREACHABLE);
    EXPECT_EQ(pos.piece[B1], ROOK) << "the position before stays";
}

// The FEN's half-move clock counts towards the fifty-move rule from the set-up on, as plies
// played do; a new set-up brings its own count.
TEST_F(FrontendOperations, SetUpTakesTheHalfMoveClock) {
    struct Case {
        const char* counts;
        int fifty;
    } const cases[] = {{"0 1", 0},   {"98 1", 98}, {"99 1", 99}, {"100 1", 100}, {"101 1", 101},
                       {"99999999999 1", FEN_HALFMOVE_MAX},        {"-1 1", 0},   {"x 1", 0},    {"", 0}};
    for (const Case& c : cases) {
        setup_position(START_POSITION);
        pos.fifty = 55;
        const std::string fen = std::string("8/8/8/4k3/8/8/3QK3/7r w - - ") + c.counts;
        int chess960 = -1;
        ASSERT_EQ(set_up_fen(fen.c_str(), 0, "OO", &chess960), SET_UP) << fen;
        EXPECT_EQ(pos.fifty, c.fifty) << fen;
        EXPECT_EQ(pos.hply, 0) << fen;
    }
    // A refused FEN keeps the game and its count.
    int chess960 = -1;
    ASSERT_EQ(set_up_fen("8/8/8/4k3/8/8/3QK3/7r w - - 30 1", 0, "OO", &chess960), SET_UP);
    EXPECT_EQ(set_up_fen("4k3/8/8/8/8/8/8/3KK3 w - - 7 1", 0, "OO", &chess960), SET_UP_UNREACHABLE);
    EXPECT_EQ(set_up_fen("4k3/8/8 w - - 7 1", 0, "OO", &chess960), SET_UP_BROKEN_FEN);
    EXPECT_EQ(pos.fifty, 30);
    // The compact text carries no count: the caller's, within 0 .. FEN_HALFMOVE_MAX.
    struct Given {
        int clock, fifty;
    } const given[] = {{0, 0}, {100, 100}, {-5, 0}, {1 << 30, FEN_HALFMOVE_MAX}};
    for (const Given& g : given) {
        EXPECT_EQ(set_up_reachable("8/8/8/4k3/8/8/3QK3/7rw--", "OO", g.clock), SET_UP);
        EXPECT_EQ(pos.fifty, g.fifty) << g.clock;
    }
    EXPECT_EQ(set_up_reachable("8/8/8/4k3/8/8/3QK3/7rw--", "OO"), SET_UP);
    EXPECT_EQ(pos.fifty, 0);
}

// A game from a FEN whose count exceeds the plies played: the result line after each ply of a
// queen and rook shuffle played twice. The fifty-move draw comes with the hundredth ply counted
// from the FEN's count; the repetition, announced first, is found among the records there are
// (the scan starts at the set-up however large the count).
TEST_F(FrontendOperations, GameFromAFenCountsItsPliesForTheResult) {
    const char* const repetition = "1/2-1/2 {Draw by repetition}\n";
    const char* const fifty = "1/2-1/2 {Draw by 50 move rule}\n";
    struct Case {
        const char* count;
        const char* lines[8];
    } const cases[] = {
        {"0", {"", "", "", "", "", "", "", repetition}},
        {"90", {"", "", "", "", "", "", "", repetition}},
        {"95", {"", "", "", "", fifty, fifty, fifty, repetition}},
        {"99", {fifty, fifty, fifty, fifty, fifty, fifty, fifty, repetition}},
        {"99999999999", {fifty, fifty, fifty, fifty, fifty, fifty, fifty, repetition}},
        {"-1", {"", "", "", "", "", "", "", repetition}},
    };
    const int shuffle[4][2] = {{D2, C2}, {H1, G1}, {C2, D2}, {G1, H1}};
    for (const Case& c : cases) {
        const std::string fen = std::string("8/8/8/4k3/8/8/3QK3/7r w - - ") + c.count + " 1";
        int chess960 = -1;
        ASSERT_EQ(set_up_fen(fen.c_str(), 0, "OO", &chess960), SET_UP) << fen;
        for (int ply = 0; ply < 8; ++ply) {
            ASSERT_EQ(make_input_move(shuffle[ply % 4][0], shuffle[ply % 4][1], MOVE_NORMAL), 1) << fen;
            testing::internal::CaptureStdout();
            announce_result();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lines[ply]) << fen << ", ply " << ply + 1;
        }
    }
    // Mate outranks the count.
    int chess960 = -1;
    ASSERT_EQ(set_up_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 150 90", 0, "OO", &chess960), SET_UP);
    ASSERT_EQ(make_input_move(A1, A8, MOVE_NORMAL), 1);
    testing::internal::CaptureStdout();
    announce_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1-0 {White mates}\n");
}

// The text becomes a move without a legality test: e1h1 comes back as MOVE_NORMAL although White's
// own rook stands on h1. With king_takes_rook set the same text is castling, and the target is the
// king's final square, G1 or C1, not the rook's.
TEST_F(FrontendOperations, MoveFromText) {
    struct Case {
        const char* fen;
        const char* text;
        int king_takes_rook;
        int shape, from, to, type;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", 0, WORD_SQUARES, E2, E4, MOVE_DOUBLE},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", 0, WORD_SQUARES, G1, F3, MOVE_NORMAL},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8n", 0, WORD_SQUARES, B7, B8, MOVE_PROMO_N},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 0, WORD_SQUARES, E1, G1, MOVE_CASTLE},
        // The king onto its rook: castling when asked for, else an ordinary (illegal) move.
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1h1", 1, WORD_SQUARES, E1, G1, MOVE_CASTLE},
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1a1", 1, WORD_SQUARES, E1, C1, MOVE_CASTLE},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1h1", 0, WORD_SQUARES, E1, H1, MOVE_NORMAL},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1e9", 0, WORD_BAD_RANK, -1, -1, -1},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1", 0, WORD_NOT_A_MOVE, -1, -1, -1},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "hello", 0, WORD_NOT_A_MOVE, -1, -1, -1},
    };
    for (const Case& c : cases) {
        int chess960 = 0;
        ASSERT_EQ(set_up_fen(c.fen, 0, "OO", &chess960), SET_UP) << c.fen;
        // Starting from -1 shows that text which is no move leaves these fields as they were.
        Move m{-1, -1, -1, -1};
        EXPECT_EQ(move_from_text(c.text, c.king_takes_rook, &m), c.shape) << c.text;
        EXPECT_EQ(m.from, c.from) << c.text;
        EXPECT_EQ(m.to, c.to) << c.text;
        EXPECT_EQ(m.type, c.type) << c.text;
    }
}

}  // namespace
