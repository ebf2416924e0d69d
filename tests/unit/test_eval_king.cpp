// King safety: castled-corner bonus, pawn shelter and the danger count around each king.
#include "eval/king.h"

#include "board/attack.h"
#include "eval/pieces.h"

#include "test_eval_support.h"

TEST(EvalKing, CornerBonus) {
    struct Case {
        const char* fen;
        const char* king;
        int bonus;
    } cases[] = {
        {"6k1/8/8/8/8/8/5PPP/5RK1 w - -", "g1", 40},  // rook gone from h1 to f1
        {"6k1/8/8/8/8/8/5PPP/6KR w - -", "g1", 0},    // own rook still in the corner
        {"6k1/8/8/8/8/8/5PPP/6Kr w - -", "g1", 0},    // any rook in the corner
        {"6k1/8/8/8/8/8/5PPP/6KB w - -", "g1", 0},    // an own piece in the corner
        {"6k1/8/8/8/8/8/5PPP/6Kn w - -", "g1", 40},   // an enemy piece other than a rook
        {"6k1/8/8/8/8/8/8/2KR4 w - -", "c1", 40},     // queen side: a1 is examined
        {"6k1/8/8/8/8/8/8/R1K5 w - -", "c1", 0},
        {"6k1/8/8/8/8/8/8/4K2R w - -", "e1", 0},      // centre files never
        {"2kr4/8/8/8/8/8/8/6K1 b - -", "c8", 40},     // Black: a8
        {"5rk1/8/8/8/8/8/8/6K1 b - -", "g8", 40},     // Black: h8
        {"6kr/8/8/8/8/8/8/6K1 b - -", "g8", 0},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(king_corner_bonus(sq(c.king)), c.bonus) << c.fen;
    }
}

TEST(EvalKing, Shelter) {
    struct Case {
        const char* fen;
        const char* king;
        int shelter;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w - -", "g1", 0, "f2 g2 h2 against f7 g7 h7"},
        {"rnbqkbnr/pppppp1p/8/8/8/8/5P1P/6K1 w - -", "g1", -40, "no pawn on the g-file"},
        {"r2qk3/pppppp1p/8/8/8/8/5P1P/6K1 w - -", "g1", -40 * 1450 / 3220, "scaled by Black's 1450"},
        {"rnbqkbnr/ppppp1pp/8/8/8/8/5PPP/6K1 w - -", "g1", -7, "f-file halved: -15 / 2"},
        {"rnbqkbnr/ppppp3/8/8/7P/6P1/5P2/6K1 w - -", "g1", -35 - 25 - 7, "own pawns on 2nd, 3rd, 4th"},
        {"rnbqkbnr/ppppp3/8/8/6p1/7p/5PPP/6K1 w - -", "g1", -10 - 5 - 7, "enemy pawns on 3rd and 4th"},
        {"6k1/5ppp/7P/6P1/8/8/PPPPP3/RNBQKBNR b - -", "g8", -10 - 5 - 7, "the same for Black"},
        {"rnbqkbnr/ppp3pp/8/8/8/8/PPP3PP/4K3 w - -", "e1", -30, "open d-, e- and f-files"},
        {"rnbqkbnr/ppp3pp/8/8/8/8/PPP3PP/4K3 w - -", "e8", 0, "Black: White has no pieces"},
        {"rnbqkbnr/pppppppp/8/8/8/1P6/P1P5/1K6 w - -", "b1", -10, "queen side, b-pawn on the 3rd"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(king_shelter(sq(c.king)), c.shelter) << c.why << ": " << c.fen;
    }
}

TEST(EvalKing, ShelterFileStates) {
    // Rows: own rearmost pawn on 2nd, 3rd, none, 4th or beyond; columns: enemy none, 3rd, 4th, other.
    struct Case {
        const char* fen;
        int file;
        int value;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 4, -15},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", 4, -10},
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - -", 4, -5},
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", 4, 0},
        {"4k3/8/8/8/8/4P3/8/4K3 w - -", 4, -25},
        {"4k3/4p3/8/8/8/4P3/8/4K3 w - -", 4, -10},
        {"4k3/8/8/8/8/8/8/4K3 w - -", 4, -40},
        {"4k3/8/8/8/4p3/8/8/4K3 w - -", 4, -30},
        {"4k3/4p3/8/8/8/8/8/4K3 w - -", 4, -25},
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", 4, -35},
        {"4k3/8/4p3/4P3/8/8/8/4K3 w - -", 4, -20},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(shelter_file(WHITE, c.file), c.value) << c.fen;
    }
}

TEST(EvalKing, AttackedWithoutKing) {
    // The attack test that leaves the king out, which the attack maps are checked against below.
    struct Case {
        const char* fen;
        const char* square;
        int attacker;
        bool attacked;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/5PPP/5RK1 w - -", "f2", WHITE, true, "the rook covers f2"},
        {"4k3/8/8/8/8/8/5PPP/5RK1 w - -", "h1", WHITE, false, "only the king covers h1"},
        {"4k3/8/8/8/8/8/5PPP/5RK1 w - -", "g3", WHITE, true, "pawns f2 and h2"},
        {"4k3/8/8/8/8/8/5PPP/5RK1 w - -", "g2", WHITE, false, "only the king covers g2"},
        {"4k3/8/8/8/8/8/8/4K1n1 w - -", "e2", BLACK, true, "black knight g1"},
        {"4k3/8/8/8/8/8/8/4K1n1 w - -", "d7", BLACK, false, "black king only"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(attacked_by<false>(sq(c.square), c.attacker, pos.occupied), c.attacked) << c.fen << ": " << c.why;
    }
}

TEST(EvalKing, AttackMapsAgreeWithTheAttackTest) {
    // King safety reads the maps bit by bit where it once asked attacked_by square by square:
    // they must agree on every square, kings in and out, pawns on the edge files and back ranks.
    const char* fens[] = {
        "r1bqk2r/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq -",
        "P2qk2p/pP4Pp/8/2B2b2/3Nn3/8/Pp4pP/p2QK2P w - -",
        "7k/1r6/8/3Q4/3q4/8/1R6/K7 b - -",
        "4k3/p6p/8/8/8/8/P6P/4K3 w - -",  // an a-pawn's step left would wrap to the h-file
    };
    for (const char* fen : fens) {
        eval_setup(fen);
        AttackMaps maps = attack_maps();
        for (int c : {WHITE, BLACK}) {
            for (int s = 0; s < 64; ++s) {
                EXPECT_EQ((maps.pieces[c] >> s) & 1, attacked_by<false>(s, c, pos.occupied) ? 1u : 0u)
                    << fen << " colour " << c << " square " << s;
                EXPECT_EQ(((maps.pieces[c] | maps.king[c]) >> s) & 1, attacked_by(s, c, pos.occupied) ? 1u : 0u)
                    << fen << " colour " << c << " square " << s;
            }
        }
    }
}

TEST(EvalKing, DangerCount) {
    struct Case {
        const char* fen;
        int against_white, against_black;
        const char* why;
    } cases[] = {
        {"rr6/k7/8/8/7q/8/5PPP/6K1 w - -", 15, 0, "f2 and h2 attacked and uncovered: 4"},
        {"rr6/k7/8/8/7q/8/5PPP/5RK1 w - -", 4, 0, "the rook covers f2: 3"},
        {"rr5k/8/8/8/8/5PPP/4B1K1/Rq6 w - -", 50, 0, "g2 base 1, f1 covered 1, g1 and h1 2 each: 6"},
        {"r2qk2r/pppppppp/8/8/8/8/5PPP/5RK1 w - -", 0, 0, "start-like shelter, nothing attacked"},
        {"r2q3r/pppppppp/6k1/8/8/8/4nPPP/6K1 w - -", 50, 0, "in check with danger 0"},
        {"r7/k7/8/8/7q/8/5PPP/6K1 w - -", 0, 0, "a queen and one piece: skipped"},
        {"rrb5/k7/8/8/7r/8/5PPP/6K1 w - -", 0, 0, "no queen: skipped"},
        {"6k1/5ppp/8/7Q/8/8/K7/RR6 b - -", 0, 15, "the first case for Black"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int out[2] = {0, 0};
        king_safety(out);
        EXPECT_EQ(out[BLACK], c.against_white) << c.why << ": " << c.fen;
        EXPECT_EQ(out[WHITE], c.against_black) << c.why << ": " << c.fen;
    }
}

TEST(EvalKing, EndgameHasNoKingSafety) {
    // The same exposed king in an endgame: the king group holds the table value only.
    eval_setup("6k1/8/8/8/7q/8/8/6K1 w - -");
    EvalTrace t = eval_trace();
    ASSERT_EQ(t.phase, PHASE_ENDGAME);
    EXPECT_EQ(t.part[ACC_FULL][GROUP_KING][WHITE], 0);
    EXPECT_EQ(t.part[ACC_FULL][GROUP_KING][BLACK], 0);
    EXPECT_EQ(t.part[ACC_FULL][GROUP_PST][WHITE], pst_eg(KING, WHITE, sq("g1")));
}
