// Generation order, ordering scores, the capture generator and the move-text classifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "test_board_support.h"

using board_test::setup_fen;
using board_test::square;

namespace {

std::string text(const Move& m) {
    std::string t;
    t += static_cast<char>('a' + (m.from & 7));
    t += static_cast<char>('8' - (m.from >> 3));
    t += static_cast<char>('a' + (m.to & 7));
    t += static_cast<char>('8' - (m.to >> 3));
    return t;
}

const Move* find(const Move* list, int n, const char* from, const char* to, int type) {
    for (int i = 0; i < n; ++i)
        if (list[i].from == square(from) && list[i].to == square(to) && list[i].type == type) return &list[i];
    return nullptr;
}

// Killer and history tables handed to the generator the way the search does: TEST_PLIES plies,
// in arrays longer than that, so a test can show that entries past the bound are never read.
constexpr int TEST_PLIES = 100;
Move test_mate_killer[2 * TEST_PLIES];
Move test_killer1[2 * TEST_PLIES];
Move test_killer2[2 * TEST_PLIES];
int test_history[64][64];

void use_test_tables() {
    for (int i = 0; i < 2 * TEST_PLIES; ++i) test_mate_killer[i] = test_killer1[i] = test_killer2[i] = Move{0, 0, 0, 0};
    for (auto& row : test_history)
        for (int& v : row) v = 0;
    use_ordering_tables(test_mate_killer, test_killer1, test_killer2, test_history, TEST_PLIES);
}

Move quiet(const char* from, const char* to) { return Move{square(from), square(to), MOVE_NORMAL, 0}; }

}  // namespace

// Each test starts from empty ordering tables; the variant, castling notation and ply it changes
// are put back even when an assertion fails halfway.
class BoardMovegen : public ::testing::Test {
protected:
    void SetUp() override {
        use_test_tables();
        saved_variant_ = pos.variant;
        saved_notation_ = settings.castling_notation;
        saved_ply_ = pos.ply;
    }
    void TearDown() override {
        board_test::set_variant(saved_variant_.c_str(), saved_notation_.c_str());
        pos.ply = saved_ply_;
        use_test_tables();
    }

private:
    std::string saved_variant_, saved_notation_;
    int saved_ply_ = 0;
};

TEST_F(BoardMovegen, InitialPositionOrder) {
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    const char* const expected[22] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                                      "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4",
                                      "b1c3", "b1a3", "g1h3", "g1f3", "e1g1", "e1c1"};
    ASSERT_EQ(n, 22);
    for (int i = 0; i < n; ++i) EXPECT_EQ(text(list[i]), expected[i]) << i;
    EXPECT_EQ(list[1].type, MOVE_DOUBLE);
    EXPECT_EQ(list[0].type, MOVE_NORMAL);
    EXPECT_EQ(list[20].type, MOVE_CASTLE);
    EXPECT_EQ(list[21].type, MOVE_CASTLE);
}

TEST_F(BoardMovegen, PromotionsInBothGenerators) {
    setup_fen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    Move list[MAX_MOVES];
    int n = generate_moves(list);
    ASSERT_GE(n, 4);
    const int types[4] = {MOVE_PROMO_Q, MOVE_PROMO_R, MOVE_PROMO_B, MOVE_PROMO_N};
    const int scores[4] = {3000050, 2200000, 2100000, 2300000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(list[i]), "b7b8");
        EXPECT_EQ(list[i].type, types[i]);
        EXPECT_EQ(list[i].score, scores[i]);
    }
    n = generate_captures(list);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(text(list[0]), "b7b8");
    EXPECT_EQ(list[0].type, MOVE_PROMO_Q);
    EXPECT_EQ(list[0].score, 3000050);
}

TEST_F(BoardMovegen, CaptureScores) {
    // Rook d1 takes the pawn d5 that c6 guards; bishop b3 takes the knight e6 that f7 guards.
    setup_fen("4k3/5p2/2p1n3/3p4/8/1B6/8/3RK3 w - - 0 1");
    Move list[MAX_MOVES];
    int n = generate_moves(list);
    const Move* rook_takes = find(list, n, "d1", "d5", MOVE_NORMAL);
    ASSERT_NE(rook_takes, nullptr);
    EXPECT_EQ(rook_takes->score, 100 * PAWN - ROOK - 10000);
    EXPECT_EQ(rook_takes->score, -10003);
    // Bishop takes a knight that a pawn guards: no loss (315 >= 320 - 49).
    setup_fen("4k3/5p2/4n3/8/8/1B6/8/4K3 w - - 0 1");
    n = generate_moves(list);
    const Move* bishop_takes = find(list, n, "b3", "e6", MOVE_NORMAL);
    ASSERT_NE(bishop_takes, nullptr);
    EXPECT_EQ(bishop_takes->score, 3000098);

    setup_fen("4k3/5p2/2p1n3/3p4/8/1B6/8/3RK3 w - - 0 1");
    n = generate_captures(list);
    rook_takes = find(list, n, "d1", "d5", MOVE_NORMAL);
    ASSERT_NE(rook_takes, nullptr);
    EXPECT_EQ(rook_takes->score, -1);
    for (int i = 0; i < n; ++i) EXPECT_NE(pos.color[list[i].to], EMPTY) << text(list[i]);
    // Black capturing: a white pawn guards from below, so the rook's capture is a bad one.
    setup_fen("3rk3/8/8/3P4/2P5/8/8/4K3 b - - 0 1");
    n = generate_moves(list);
    rook_takes = find(list, n, "d8", "d5", MOVE_NORMAL);
    ASSERT_NE(rook_takes, nullptr);
    EXPECT_EQ(rook_takes->score, 100 * PAWN - ROOK - 10000);
}

TEST_F(BoardMovegen, EnPassantScoredAsQuiet) {
    setup_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    test_history[square("e5")][square("d6")] = 77;
    Move list[MAX_MOVES];
    int n = generate_moves(list);
    ASSERT_EQ(list[n - 1].type, MOVE_EP);  // after the piece scan
    EXPECT_EQ(list[n - 1].score, 77);
    n = generate_captures(list);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].type, MOVE_EP);
    EXPECT_EQ(list[0].score, 0);
}

TEST_F(BoardMovegen, KillersByPly) {
    setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    test_mate_killer[3] = quiet("a1", "a7");
    test_killer1[3] = quiet("a1", "a6");
    test_killer1[1] = quiet("a1", "a5");
    test_killer2[3] = quiet("a1", "a4");
    test_killer2[1] = quiet("a1", "a3");
    test_history[square("a1")][square("a2")] = 12;
    struct Case {
        int ply;
        const char* to;
        int score;
    } const cases[] = {
        {3, "a7", 5000000}, {3, "a6", 2800000}, {3, "a5", 2700000}, {3, "a4", 2600000},
        {3, "a3", 2500000}, {3, "a2", 12},      {3, "b1", 0},
        // Ply 1: the ply - 2 entries are not consulted.
        {1, "a5", 2800000}, {1, "a3", 2600000}, {1, "a6", 0},
    };
    Move list[MAX_MOVES];
    for (const Case& c : cases) {
        pos.ply = c.ply;
        const int n = generate_moves(list);
        const Move* m = find(list, n, "a1", c.to, MOVE_NORMAL);
        ASSERT_NE(m, nullptr) << c.to;
        EXPECT_EQ(m->score, c.score) << "ply " << c.ply << " " << c.to;
    }
    // A capture equal to a killer keeps its capture score.
    setup_fen("4k3/p7/8/8/8/8/8/R3K3 w - - 0 1");
    test_killer1[0] = quiet("a1", "a7");
    pos.ply = 0;
    const int n = generate_moves(list);
    EXPECT_EQ(find(list, n, "a1", "a7", MOVE_NORMAL)->score, 100 * PAWN - ROOK + 3000000);
    // Past the plies handed over the killers are not read, though the arrays hold some there.
    setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const int far = TEST_PLIES + 50;
    test_mate_killer[far] = quiet("a1", "a7");
    test_killer1[far] = quiet("a1", "a6");
    test_killer2[far] = quiet("a1", "a5");
    test_killer1[far - 2] = quiet("a1", "a4");
    test_killer2[far - 2] = quiet("a1", "a3");
    pos.ply = far;
    const int count = generate_moves(list);
    for (const char* to : {"a7", "a6", "a5", "a4", "a3"}) {
        const Move* m = find(list, count, "a1", to, MOVE_NORMAL);
        ASSERT_NE(m, nullptr) << to;
        EXPECT_EQ(m->score, 0) << "ply " << far << " " << to;
    }
}

TEST_F(BoardMovegen, Chess960CastlingOntoOwnPieceScoredAsCapture) {
    // King e1 with the king-side rook on g1: the castling target holds the rook.
    setup_fen("4k3/8/8/8/8/8/8/4K1R1 w G - 0 1");
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    const Move* castle = find(list, n, "e1", "g1", MOVE_CASTLE);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->score, 100 * ROOK - KING + 3000000);
    // King already on g1: the target holds the king itself.
    setup_fen("4k3/8/8/8/8/8/8/6KR w H - 0 1");
    const int m = generate_moves(list);
    castle = find(list, m, "g1", "g1", MOVE_CASTLE);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->score, 100 * KING - KING + 3000000);
}

TEST_F(BoardMovegen, NoCastlingMovesInOtherVariants) {
    setup_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "nocastle");
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    for (int i = 0; i < n; ++i) EXPECT_NE(list[i].type, MOVE_CASTLE);
}

TEST_F(BoardMovegen, MoveTypeFromText) {
    struct Case {
        const char* fen;
        const char* move;
        const char* variant;
        int type;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "normal", MOVE_CASTLE},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1f1", "normal", 0},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "fischerandom", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "normal", MOVE_DOUBLE},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e3", "normal", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "normal", 0},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "normal", MOVE_PROMO_N},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", "normal", MOVE_PROMO_Q},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", "normal", MOVE_PROMO_R},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8b", "normal", MOVE_PROMO_B},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", "normal", 0},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", "normal", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "normal", MOVE_EP},
        {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", "e2e1q", "normal", MOVE_PROMO_Q},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        board_test::set_variant(c.variant);
        const int from = square_from_text(c.move[0], c.move[1]);
        const int to = square_from_text(c.move[2], c.move[3]);
        EXPECT_EQ(move_type_from_text(from, to, c.move), c.type) << c.move << " " << c.variant;
    }
    // Short or missing text is no move.
    EXPECT_EQ(move_type_from_text(square("e7"), square("e8"), "e7"), 0);
    EXPECT_EQ(move_type_from_text(square("e7"), square("e8"), nullptr), 0);
    EXPECT_EQ(move_type_from_text(-1, 99, "e7e8q"), 0);
}

// A hand-made board with far more pseudo-legal moves than a list holds: both generators stop at
// MAX_MOVES and write nothing past the list.
TEST_F(BoardMovegen, CrowdedBoardStaysInsideTheList) {
    setup_fen("QQQQQ3/Q5KQ/Q4Q1k/Q6Q/Q6Q/Q6Q/Q6Q/1QQQQQQQ w - -");
    constexpr int GUARD = 64;
    constexpr Move SENTINEL{-7, -7, -7, -7};
    for (int captures = 0; captures < 2; ++captures) {
        Move list[MAX_MOVES + GUARD];
        for (Move& m : list) m = SENTINEL;
        const int count = captures ? generate_captures(list) : generate_moves(list);
        EXPECT_LE(count, MAX_MOVES);
        if (!captures) {
            EXPECT_EQ(count, MAX_MOVES);
            EXPECT_EQ(legal_move_count(), count_legal(list, count, in_check(pos.side)));
        }
        for (int i = count; i < MAX_MOVES + GUARD; ++i)
            ASSERT_EQ(list[i].from, SENTINEL.from) << "entry " << i << " written, captures " << captures;
    }
}

// first_legal_move and legal_move_count answer what making every generated move would: the
// first one made and their number.
TEST_F(BoardMovegen, FirstLegalMoveAndCountAsMakingEveryMove) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/8/8/8/1b6/8/2P5/R3K2R w KQ - 0 1",           // in check: most moves are no answer
        "4k3/8/8/8/8/8/r7/K1q5 w - - 0 1",                // pinned in, no piece but the king
        "k7/8/1Q6/8/8/8/8/7K b - - 0 1",                  // stalemate
        "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",                 // mated
        "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1",              // a pinned bishop comes first
    };
    for (const char* fen : fens) {
        setup_fen(fen);
        Move list[MAX_MOVES];
        const int n = generate_moves(list);
        Move expected = NO_MOVE;
        int legal = 0;
        for (int i = 0; i < n; ++i) {
            if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
            take_back();
            if (legal++ == 0) expected = list[i];
        }
        Move first{-1, -1, -1, -1};
        EXPECT_EQ(first_legal_move(&first), legal > 0 ? 1 : 0) << fen;
        EXPECT_TRUE(first.from == expected.from && first.to == expected.to && first.type == expected.type) << fen;
        EXPECT_EQ(legal_move_count(), legal) << fen;
    }
}

namespace {

// The moves of generate_moves that may answer the check, field by field: what the check-answer
// list must hold. Its order may differ except among moves of the same squares (the promotions),
// whose first one is the one a hash move's bonus falls on.
void expect_answers_are_the_filtered_list(const std::string& where) {
    Move full[MAX_MOVES], answers[MAX_MOVES];
    const int n = generate_moves(full);
    const Bitboard targets = evasion_targets(pos.king_square[pos.side], pos.side);
    const int count = generate_check_answers(answers, targets);
    ASSERT_GE(count, 0) << where;
    std::vector<Move> expected;
    for (int i = 0; i < n; ++i)
        if (may_evade(full[i], targets)) expected.push_back(full[i]);
    std::vector<Move> got(answers, answers + count);
    auto by_squares = [](const Move& a, const Move& b) { return a.from * 64 + a.to < b.from * 64 + b.to; };
    std::stable_sort(expected.begin(), expected.end(), by_squares);
    std::stable_sort(got.begin(), got.end(), by_squares);
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const Move& a = got[k];
        const Move& e = expected[k];
        EXPECT_TRUE(a.from == e.from && a.to == e.to && a.type == e.type && a.score == e.score)
            << where << ": " << text(a) << " type " << a.type << " score " << a.score << ", expected " << text(e)
            << " type " << e.type << " score " << e.score;
    }
}

}  // namespace

TEST_F(BoardMovegen, CheckAnswersAreTheFullListFiltered) {
    test_history[square("b4")][square("b5")] = 40;
    test_killer1[0] = quiet("c3", "e2");
    pos.ply = 0;
    const char* const fens[] = {
        "4k3/8/8/8/1b6/8/2P5/R3K2R w KQ - 0 1",           // bishop check, castling rights kept
        "4k3/8/8/2pP4/1K6/8/8/8 w - c6 0 1",             // the checker taken en passant
        "4k3/8/8/8/8/2N5/4q3/R3K3 w Q - 0 1",            // contact check by a queen
        "4k3/1P6/8/8/8/8/8/r3K3 w - - 0 1",              // rook check; a pawn could promote
        "r3k3/1P6/8/8/8/8/5n2/4K1r1 w - - 0 1",          // double check: the king alone
        "4k3/8/8/1P6/r3K3/2N5/8/8 w - - 0 1",            // rank check, blocks by knight and pawn
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
        "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
        "8/8/8/4k3/3Pp3/8/8/3K4 b - d3 0 1",              // the pushed pawn checks; taken en passant
    };
    for (const char* fen : fens) {
        setup_fen(fen);
        ASSERT_TRUE(in_check(pos.side)) << fen;
        expect_answers_are_the_filtered_list(fen);
    }
    // Positions met on seeded random games, every one in check.
    unsigned seed = 12345;
    int checks = 0;
    for (int game = 0; game < 60; ++game) {
        setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 120; ++ply) {
            Move list[MAX_MOVES];
            const int n = generate_moves(list);
            if (in_check(pos.side)) {
                ++checks;
                expect_answers_are_the_filtered_list("game " + std::to_string(game) + " ply " + std::to_string(ply));
            }
            int made = 0;
            for (int tries = 0; tries < n && !made; ++tries) {
                seed = seed * 1103515245u + 12345u;
                const Move& m = list[(seed >> 16) % n];
                made = make_move(m.from, m.to, m.type, m.score);
            }
            if (!made) break;
        }
    }
    EXPECT_GT(checks, 100);
    // A side whose full list might overflow a list is left to the full generator.
    setup_fen("QQQQQ3/Q5KQ/Q4Q1k/Q6Q/Q6Q/Q6Q/Q6Q/1QQQQQQQ w - -");
    Move list[MAX_MOVES];
    EXPECT_EQ(generate_check_answers(list, evasion_targets(pos.king_square[pos.side], pos.side)), -1);
}
