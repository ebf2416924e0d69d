// Material terms: piece-square look-ups, pairs, material-advantage bonuses, trade-down bonus.
#include "eval/material.h"

#include "test_eval_support.h"

// Both colours read the same tables, with Black's square flipped to the opposite rank first.
// White's knight on h8 and Black's on h1 therefore both give -135, while Black's on h8 gives -50.
// The rook corners hold equal values, so the knight and queen lines are the ones that would expose
// a lost flip.
TEST(EvalMaterial, PieceSquareLookUps) {
    EXPECT_EQ(pst_mg(ROOK, BLACK, sq("a8")), -6);  // reads a1
    EXPECT_EQ(pst_mg(ROOK, WHITE, sq("a8")), -6);
    EXPECT_EQ(pst_mg(KNIGHT, WHITE, sq("h8")), -135);
    EXPECT_EQ(pst_mg(KNIGHT, BLACK, sq("h1")), -135);
    EXPECT_EQ(pst_mg(KNIGHT, BLACK, sq("h8")), -50);
    EXPECT_EQ(pst_mg(PAWN, WHITE, sq("e7")), 20);
    EXPECT_EQ(pst_mg(PAWN, BLACK, sq("e2")), 20);
    EXPECT_EQ(pst_mg(KING, WHITE, sq("g1")), 50);
    EXPECT_EQ(pst_mg(KING, BLACK, sq("g8")), 50);
    EXPECT_EQ(pst_mg(QUEEN, BLACK, sq("d8")), -5);
    EXPECT_EQ(pst_mg(QUEEN, WHITE, sq("d8")), 0);
    EXPECT_EQ(pst_mg(BISHOP, WHITE, sq("c1")), -16);
    EXPECT_EQ(pst_eg(KING, BLACK, sq("e4")), 24);
    EXPECT_EQ(pst_eg(PAWN, WHITE, sq("d2")), -5);  // the endgame uses the middlegame pawn table
    EXPECT_EQ(pst_eg(ROOK, WHITE, sq("d4")), 0);   // no endgame rook table
    // Flipping mirrors the rank and keeps the file, so a second flip must restore each of the 64
    // squares.
    for (int s = 0; s < 64; ++s) EXPECT_EQ(flip(flip(s)), s);
    EXPECT_EQ(flip(sq("a8")), sq("a1"));
}

// In the first row White's 30 is for the bishop pair, -8 for two knights and -16 for two rooks.
// Without pawns the bishop pair is worth 50 instead of 30, and an opponent without bishops adds
// 20, or 30 if he has no knights either. Three knights earn no pair term.
TEST(EvalMaterial, PairTerms) {
    struct Case {
        const char* fen;
        int endgame;
        int white, black;
        const char* why;
    } cases[] = {
        {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 0, 30 - 8 - 16, -8 - 16, "16 pawns, 2B against 1B"},
        {"r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R w - -", 0, 30 + 30 - 16, -16, "against no minor piece"},
        {"rn1qk1nr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R w - -", 0, 30 + 20 - 16, -8 - 16, "against no bishop"},
        {"1n2k1n1/8/8/8/8/8/8/2B1KB2 w - -", 1, 0, -8, "endgame, 640 against 630"},
        {"1n2k1n1/8/8/8/8/8/8/2B1KB2 w - -", 0, 50 + 20, -8, "the exception is the endgame's"},
        {"1b2k1n1/8/8/8/8/8/8/2B1KB2 w - -", 1, 50, 0, "endgame, 640 against 635"},
        {"2b1kb2/8/8/8/8/8/8/2B1KB2 w - -", 0, 50, 50, "both sides"},
        {"4k3/8/8/8/8/8/8/1NN1KN2 w - -", 0, 0, 0, "three knights"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int out[2] = {0, 0};
        // The phase is passed in, not derived from the board, so one position can be tried both
        // ways: two bishops against two knights give 0 as an endgame and 70 otherwise.
        pair_terms(out, c.endgame);
        EXPECT_EQ(out[WHITE], c.white) << c.why << ": " << c.fen;
        EXPECT_EQ(out[BLACK], c.black) << c.why << ": " << c.fen;
    }
}

// Here d is White's piece value less Black's, with Q 950, R 500, B 320 and N 315. Three minors
// against a queen make 315 + 320 + 315 - 950 = 0, yet both sides score, each for its own kind of
// imbalance.
TEST(EvalMaterial, MaterialBalance) {
    struct Case {
        const char* fen;
        int mg_white, mg_black, eg_white, eg_black;
        const char* why;
    } cases[] = {
        {"2b1k3/8/8/8/8/8/8/R3K3 w - -", 50, 0, 25, 0, "d = 180"},
        {"2b1kb2/8/8/8/8/8/8/RN2K3 w - -", 0, 0, 0, 0, "d = 175, minors 1 against 2"},
        {"4k3/8/8/8/8/8/8/1N2K3 w - -", 100, 0, 50, 0, "d = 315"},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 200, 0, 50, 0, "d = 500"},
        {"3qk3/8/8/8/8/8/8/4K3 w - -", 0, 200 + 50, 0, 50 + 25, "a queen: d = -950 and the only queen"},
        {"3qk3/8/8/8/8/8/8/1NB1K1N1 w - -", 50, 50, 25, 25, "three minors against a queen"},
        {"r3k3/8/8/8/8/8/8/1NB1K3 w - -", 50, 0, 0, 0, "two minors against a rook: m = 2"},
        {"3qk3/8/8/8/8/8/8/3QK3 w - -", 0, 0, 0, 0, "both have queens"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int mg[2] = {0, 0}, eg[2] = {0, 0};
        material_balance_mg(mg);
        material_balance_eg(eg);
        EXPECT_EQ(mg[WHITE], c.mg_white) << c.why;
        EXPECT_EQ(mg[BLACK], c.mg_black) << c.why;
        EXPECT_EQ(eg[WHITE], c.eg_white) << c.why;
        EXPECT_EQ(eg[BLACK], c.eg_black) << c.why;
    }
}

TEST(EvalMaterial, TradeDown) {
    // The search began with White a knight up; since then a pair of rooks went.
    const int root_pieces[2] = {2905, 3220};
    eval_setup("r1bqkb2/pppppppp/2n5/8/8/2N2N2/PPPPPPPP/R1BQKB2 w - -");
    ASSERT_EQ(pos.piece_material[WHITE], 2720);
    ASSERT_EQ(pos.piece_material[BLACK], 2405);
    // The root totals must be set after eval_setup, which clears them; the last part relies on
    // that to get 0 from this same board.
    root_piece_material[BLACK] = root_pieces[BLACK];
    root_piece_material[WHITE] = root_pieces[WHITE];
    root_pawn_material[BLACK] = root_pawn_material[WHITE] = 800;
    int out[2] = {0, 0};
    trade_down(out);
    // Both sides are down 500 in pieces from the root, and only White, 315 ahead, is paid for it.
    EXPECT_EQ(out[WHITE], 5);
    EXPECT_EQ(out[BLACK], 0);

    // A pair of pawns as well: the side behind gains.
    eval_setup("r1bqkb2/ppppppp1/2n5/8/8/2N2N2/PPPPPPP1/R1BQKB2 w - -");
    root_piece_material[BLACK] = root_pieces[BLACK];
    root_piece_material[WHITE] = root_pieces[WHITE];
    root_pawn_material[BLACK] = root_pawn_material[WHITE] = 800;
    out[0] = out[1] = 0;
    trade_down(out);
    EXPECT_EQ(out[WHITE], 5);
    EXPECT_EQ(out[BLACK], 5);

    // Equal pieces, or no search yet (root 0): nothing.
    eval_setup("r1bqkb2/pppppppp/2n5/8/8/2N2N2/PPPPPPPP/R1BQKB2 w - -");
    out[0] = out[1] = 0;
    trade_down(out);
    EXPECT_EQ(out[WHITE], 0);
    // Both sides hold 3220 in pieces, far below the root's 5000, so only the equality keeps the
    // bonus at 0.
    eval_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    root_piece_material[BLACK] = root_piece_material[WHITE] = 5000;
    root_pawn_material[BLACK] = root_pawn_material[WHITE] = 5000;
    trade_down(out);
    EXPECT_EQ(out[WHITE], 0);
    EXPECT_EQ(out[BLACK], 0);
}

TEST(EvalMaterial, TradeDownReachesTheScore) {
    eval_setup("r1bqkb2/pppppppp/2n5/8/8/2N2N2/PPPPPPPP/R1BQKB2 w - -");
    // This first score is taken with the root totals at 0, so the difference below is the
    // trade-down bonus alone.
    int before = eval_full();
    root_piece_material[BLACK] = 2905;
    root_piece_material[WHITE] = 3220;
    EXPECT_EQ(eval_full(), before + 5);
}
