// Piece mobility and activity: mobility counts, outposts, rooks, queens, bad and trapped bishops.
#include "eval/pieces.h"

#include "eval/piece_rules.h"
#include "test_eval_support.h"

namespace {

using namespace piece_rules;

// Calls f.template operator()<C>() for the colour C of the piece on s.
template <typename F>
int for_colour_of(int s, F f) {
    return pos.color[s] == WHITE ? f.template operator()<WHITE>() : f.template operator()<BLACK>();
}

// One piece's reach and terms, as the piece loop finds them, with the pawn ranks eval_setup built.
int knight_mobility(int s) { return mobility(geometry.knight_targets[s]); }
int bishop_mobility(int s) { return mobility(diagonal_attacks(s, pos.occupied)); }
int rook_mobility(int s) { return mobility(straight_attacks(s, pos.occupied)); }
int queen_mobility(int s) { return mobility(queen_reach(s)); }

int knight_outpost(int s) {
    return for_colour_of(s, [s]<int C>() { return outpost<C>(s, pawn_rank); });
}
int knight_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return knight_mg_at<C>(s, knight_mobility(s), pawn_rank); });
}
int bishop_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return bishop_mg_at<C>(s, bishop_mobility(s)); });
}
int rook_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return rook_mg_at<C>(s, rook_mobility(s), pawn_rank); });
}
int rook_eg(int s) {
    return for_colour_of(s, [s]<int C>() { return rook_eg_at<C>(s, rook_mobility(s), pawn_rank); });
}
int queen_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return queen_mg_at<C>(s, queen_mobility(s)); });
}

}  // namespace

TEST(EvalPieces, MobilityCounts) {
    struct Case {
        const char* fen;
        const char* square;
        int (*count)(int);
        int expected;
    } cases[] = {
        {"7k/7K/8/8/8/8/8/R7 w - -", "a1", rook_mobility, 14},
        {"8/1K6/8/8/3Q4/8/7k/8 w - -", "d4", queen_mobility, 27},
        {"7k/7K/8/8/8/8/8/N7 w - -", "a1", knight_mobility, 2},
        {"7k/7K/8/8/8/8/2P5/N7 w - -", "a1", knight_mobility, 1},   // own pawn on c2
        {"7k/7K/8/8/8/p7/8/R7 w - -", "a1", rook_mobility, 8},      // a capture is not counted
        {"7k/7K/8/8/8/8/8/B7 w - -", "a1", bishop_mobility, 6},     // b2..g7, h8 holds a king
        {"7k/7K/8/8/3B4/8/8/8 w - -", "d4", bishop_mobility, 12},   // h8 blocked
        {"7k/8/8/8/4N3/8/8/K7 w - -", "e4", knight_mobility, 8},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(c.count(sq(c.square)), c.expected) << c.fen;
    }
}

TEST(EvalPieces, KnightOutposts) {
    struct Case {
        const char* fen;
        const char* knight;
        int outpost;
    } cases[] = {
        {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", "e5", 10},
        {"4k3/8/8/4N3/3P1P2/8/8/4K3 w - -", "e5", 20},
        {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - -", "e5", 0},     // f7 can come to f6 and attack e5
        {"4k3/8/8/3pN3/3P4/8/8/4K3 w - -", "e5", 10},     // d5 level with the knight never attacks it
        {"4k3/8/5p2/4N3/3P4/8/8/4K3 w - -", "e5", 0},     // f6 attacks e5 now
        {"4k3/8/8/4N3/8/8/8/4K3 w - -", "e5", 0},         // no protecting pawn
        {"4k3/8/8/3p4/4n3/8/8/4K3 b - -", "e4", 10},      // the mirror for Black
        {"4k3/8/4N3/3P4/8/8/8/4K3 w - -", "e6", 5},
        {"4k3/8/8/8/3p4/4n3/8/4K3 b - -", "e3", 5},
        {"4k3/8/8/8/8/4N3/3P4/4K3 w - -", "e3", 0},       // rank 3 is no outpost
        {"4k3/8/8/N7/1P6/8/8/4K3 w - -", "a5", 0},        // nor the a-file
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(knight_outpost(sq(c.knight)), c.outpost) << c.fen;
    }
}

TEST(EvalPieces, RookTerms) {
    struct Case {
        const char* fen;
        const char* rook;
        int mg, eg;
        const char* why;
    } cases[] = {
        // Mobility 14; 7th rank; open file; no own pawns +15; enemy king 4 away.
        {"8/4R3/8/8/k7/8/8/7K w - -", "e7", 23 + 20 + 15 + 15, 59 + 40 + 15 + 15, "open file on the 7th"},
        {"8/4R3/8/8/k7/8/4p3/7K w - -", "e7", 21 + 20 + 10 + 15, 57 + 40 + 10 + 15, "half-open file"},
        {"k7/8/8/8/8/8/8/6KR w - -", "h1", 14 - 70 + 15 + 15, 36 + 15 + 15, "trapped by the king on g1"},
        {"k7/8/8/8/8/8/8/4K2R w - -", "h1", 18 + 15 + 15, 50 + 15 + 15, "king on e1: not trapped"},
        {"6kr/8/8/8/8/8/8/K7 b - -", "h8", 14 - 70 + 15 + 15, 36 + 15 + 15, "trapped, Black"},
        {"8/8/8/8/8/8/R7/1K5k w - -", "a2", 23 - 70 + 15 + 15, 59 + 15 + 15, "a2 with the king on b1"},
        {"8/8/8/8/3k4/8/8/3R3K w - -", "d1", 16 + 1 + 15 + 15, 44 + 15 + 15, "enemy king three away"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(rook_mg(sq(c.rook)), c.mg) << c.why << ": " << c.fen;
        EXPECT_EQ(rook_eg(sq(c.rook)), c.eg) << c.why << ": " << c.fen;
    }
}

TEST(EvalPieces, QueenDevelopment) {
    // The g1 knight and h3 are off the queen's lines, so mobility stays the same.
    eval_setup("k7/8/8/8/K7/8/4Q3/6N1 w - -");
    int knight_home = queen_mg(sq("e2"));
    eval_setup("k7/8/8/8/K7/7N/4Q3/8 w - -");
    EXPECT_EQ(knight_home - queen_mg(sq("e2")), -10);
    // At home on d1 the queen is not blamed: 16 squares, the enemy king far away.
    eval_setup("k7/8/8/8/K7/8/8/1N1Q2N1 w - -");
    EXPECT_EQ(queen_mg(sq("d1")), 16);
    // Black: the queen off d8 with the c8 bishop at home.
    eval_setup("2b5/8/8/3q4/8/8/8/K6k b - -");
    int bishop_home = queen_mg(sq("d5"));
    eval_setup("8/8/8/3q4/8/8/8/K1b4k b - -");
    EXPECT_EQ(bishop_home - queen_mg(sq("d5")), -10);
}

TEST(EvalPieces, MinorPiecesAtHome) {
    // b1 and a2 both reach three squares and are far from the black king.
    eval_setup("4k3/8/8/8/8/8/8/1N2K3 w - -");
    int knight_home = knight_mg(sq("b1"));
    eval_setup("4k3/8/8/8/8/8/N7/4K3 w - -");
    EXPECT_EQ(knight_home - knight_mg(sq("a2")), -5);
    // c1 and g1 both reach seven diagonal squares.
    eval_setup("4k3/8/8/8/8/8/8/2B1K3 w - -");
    int bishop_home = bishop_mg(sq("c1"));
    eval_setup("4k3/8/8/8/8/8/8/4K1B1 w - -");
    EXPECT_EQ(bishop_home - bishop_mg(sq("g1")), -5);
}

TEST(EvalPieces, BadBishops) {
    struct Case {
        const char* fen;
        int white;
    } cases[] = {
        {"k7/p7/8/8/8/8/P1P1P1P1/5B1K w - -", -60},    // light bishop f1, four pawns on light squares
        {"k7/p7/8/8/8/8/P1P1P1P1/2B2B1K w - -", 0},    // two bishops
        {"k7/p7/8/8/8/8/P1P1P3/5B1K w - -", -45},      // three
        {"k7/p7/8/8/8/8/P1P1P3/6BK w - -", 0},         // dark bishop g1
        {"k7/p7/8/8/8/8/PPP5/5B1K w - -", 0},          // only two on light squares
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        eval_full();  // the piece loop records the bishop's square colour
        int out[2] = {0, 0};
        bad_bishops(out);
        EXPECT_EQ(out[WHITE], c.white) << c.fen;
        EXPECT_EQ(out[BLACK], 0) << c.fen;
    }
}

TEST(EvalPieces, TrappedBishops) {
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", -160, 0},
        {"1B2k3/2p5/1p6/8/8/8/8/4K3 w - -", -160, 0},
        {"1B2k3/B1p5/1p6/8/8/8/8/4K3 w - -", -160, 0},   // one pattern counts once
        {"4k3/B7/1p6/8/8/8/8/4K3 w - -", 0, 0},          // c7 missing
        {"4k1B1/5p1B/6p1/8/8/8/8/4K3 w - -", -160, 0},
        {"4k1B1/B1p2p2/1p4p1/8/8/8/8/4K3 w - -", -320, 0},  // both patterns
        {"4k3/8/8/8/8/1P6/b1P5/4K3 w - -", 0, -160},
        {"4k3/8/8/8/8/6P1/5P1b/4K3 w - -", 0, -160},
        {"4k3/8/8/8/8/1p6/b1p5/4K3 w - -", 0, 0},        // own pawns do not trap
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int out[2] = {0, 0};
        trapped_bishops(out);
        EXPECT_EQ(out[WHITE], c.white) << c.fen;
        EXPECT_EQ(out[BLACK], c.black) << c.fen;
    }
}

TEST(EvalPieces, PopcountCopiesCountTheSame) {
    // The search evaluates with the copies compiled for the processor's bit count; the report
    // and the golden evaluations with the portable ones. Piece for piece they must agree.
    if (!popcnt_copy_usable) GTEST_SKIP() << "this processor has no population-count instruction";
    const char* fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -",
        "2r2rk1/1q3ppp/p2bpn2/1p6/3P4/1BN2Q2/PP3PPP/2RR2K1 b - -",
        "8/5pk1/6p1/3B4/8/6P1/5PK1/4r3 w - -",
    };
    for (const char* fen : fens) {
        eval_setup(fen);
        const PawnEntry& pawns = probe_pawns();
        PieceSums mg{}, eg{}, mg_hw{}, eg_hw{};
        AttackMaps maps{}, maps_hw{};
        piece_terms<true, true>(pawns, &mg, &eg, &maps);
        piece_terms_popcnt<true, true>(pawns, &mg_hw, &eg_hw, &maps_hw);
        for (int c : {WHITE, BLACK}) {
            EXPECT_EQ(mg.pst[c], mg_hw.pst[c]) << fen;
            EXPECT_EQ(mg.pieces[c], mg_hw.pieces[c]) << fen;
            EXPECT_EQ(mg.king[c], mg_hw.king[c]) << fen;
            EXPECT_EQ(eg.pst[c], eg_hw.pst[c]) << fen;
            EXPECT_EQ(eg.pieces[c], eg_hw.pieces[c]) << fen;
            EXPECT_EQ(maps.pieces[c], maps_hw.pieces[c]) << fen;
            EXPECT_EQ(maps.king[c], maps_hw.king[c]) << fen;
        }
        int danger[2] = {0, 0}, danger_hw[2] = {0, 0};
        king_safety(danger, maps);
        king_safety_popcnt(danger_hw, maps);
        EXPECT_EQ(danger[WHITE], danger_hw[WHITE]) << fen;
        EXPECT_EQ(danger[BLACK], danger_hw[BLACK]) << fen;
    }
}
