// Endgame knowledge: drawn material, bishop and rook endings, few pawns.
#include "eval/endgame.h"

#include <cstdio>
#include <string>

#include "eval/report.h"
#include "test_eval_support.h"

namespace {

// Score of each colour before the rook-ending division: every group but the rules' own and tempo,
// plus the pawn-count penalties.
int before_division(const EvalTrace& t, int c) {
    int s = 0;
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (g != GROUP_ENDGAME && g != GROUP_TEMPO) s += t.part[ACC_FULL][g][c];
    int penalties[2] = {0, 0};
    pawn_count_penalties(penalties);
    return s + penalties[c];
}

}  // namespace

TEST(EvalEndgame, MaterialDraws) {
    struct Case {
        const char* fen;
        int draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 1},
        {"4k3/8/8/8/8/8/8/4KN2 w - -", 1},
        {"4k3/8/8/8/8/8/8/3NKN2 w - -", 1},
        {"4k1n1/8/8/8/8/8/8/3NKN2 w - -", 1},
        {"4k3/8/8/8/8/8/8/2NNKN2 w - -", 0},   // three knights
        {"4k3/8/8/8/8/8/8/4KB2 w - -", 1},
        {"4kb2/8/8/8/8/8/8/4KB2 w - -", 1},    // bishops of different colours
        {"2b1k3/8/8/8/8/8/8/4KB2 w - -", 1},   // same colour
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 0},   // two bishops against a bare king
        {"4kb2/8/8/8/8/8/8/2B1KB2 w - -", 1},  // two bishops against one
        {"4k3/8/8/8/8/8/8/2B1KN2 w - -", 0},   // bishop and knight
        {"r3k3/8/8/8/8/8/8/R3K3 w - -", 1},
        {"r3k3/8/8/8/8/8/8/R3KB2 w - -", 1},
        {"r2bk3/8/8/8/8/8/8/R3KN2 w - -", 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 0},     // a rook against a bare king
        {"1n2k1n1/8/8/8/8/8/8/R3K3 w - -", 1}, // a rook against two minor pieces
        {"1n2kb2/8/8/8/8/8/8/R3K3 w - -", 1},
        {"1n2k3/8/8/8/8/8/8/R3K3 w - -", 0},
        {"r3k3/8/8/8/8/8/8/R3K2R w - -", 0},
        {"4k3/p7/8/8/8/8/8/4KN2 w - -", 0},    // a pawn
        {"4k3/8/8/8/8/8/8/3QK3 w - -", 0},     // a queen
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(material_draw(), c.draw) << c.fen;
        if (c.draw) {
            EXPECT_EQ(eval_full(), 0) << c.fen;
        }
    }
}

TEST(EvalEndgame, TwoBishopsAgainstKingGetThePair) {
    eval_setup("4k3/8/8/8/8/8/8/2B1KB2 w - -");
    EvalTrace t = eval_trace();
    EXPECT_EQ(t.exit, EXIT_FULL);
    // 640, the pair with no pawns (50) and no enemy minor (30), and d = 640 (+50).
    EXPECT_EQ(t.part[ACC_FULL][GROUP_MATERIAL][WHITE], 640 + 50 + 30 + 50);
}

TEST(EvalEndgame, BishopEndings) {
    struct Case {
        const char* fen;
        int scaled;  // 0: not scaled, else the divisor over the number of pawns
        int pawns;
    } cases[] = {
        {"4k3/2b5/pp6/8/8/PP6/1P6/3BK3 w - -", 16, 5},     // different colours, 3 against 2
        {"4k3/2b5/pp6/8/8/PP6/1P6/3BK3 b - -", 16, 5},
        {"4k3/2b5/pppp4/8/8/PPPP4/8/2B1K3 w - -", 8, 8},   // same colour, 4 against 4
        {"4k3/2b5/ppp5/8/8/PPPPP3/8/2B1K3 w - -", 0, 8},   // same colour, 5 against 3
        {"4k3/2b5/ppp5/8/8/PPPPP3/8/3BK3 w - -", 16, 8},   // different colours: counts do not matter
        {"4k3/2b5/pp6/8/8/PP6/1P6/1NB1K3 w - -", 0, 5},    // a knight besides
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int score = eval_full();
        EvalTrace t = eval_trace();
        int us = pos.side;
        int d = trace_sum(t, ACC_FULL, us) - trace_sum(t, ACC_FULL, 1 - us);
        if (c.scaled) {
            EXPECT_EQ(t.exit, EXIT_BISHOP_ENDING) << c.fen;
            EXPECT_EQ(score, d * c.pawns / c.scaled) << c.fen;
        } else {
            EXPECT_EQ(t.exit, EXIT_FULL) << c.fen;
            EXPECT_EQ(score, d) << c.fen;  // the trace holds the tempo bonus
        }
    }
}

TEST(EvalEndgame, RookEndingRules) {
    struct Case {
        const char* fen;
        int rule;
    } cases[] = {
        {"r3kb2/8/8/8/8/8/P7/R3K3 w - -", ROOK_ENDING_SCALE},  // P against a bishop
        {"r3k3/p7/8/8/8/8/P7/R3KB2 w - -", ROOK_ENDING_SCALE}, // P against P
        {"r3k3/p7/8/8/8/8/8/R2BK3 w - -", ROOK_ENDING_SCALE},  // a bishop against P
        {"r3k3/pp6/8/8/8/8/8/R2BK3 w - -", ROOK_ENDING_DRAW},  // a bishop against 2 pawns
        {"r3k3/ppp5/8/8/8/8/8/R2NK3 w - -", ROOK_ENDING_DRAW}, // a knight against 3 pawns
        {"r3kb2/8/8/8/8/8/PPP5/R3K3 w - -", ROOK_ENDING_DRAW}, // 3 pawns against a bishop
        {"r3k3/pppp4/8/8/8/8/8/R2BK3 w - -", ROOK_ENDING_NONE},
        {"r3k3/8/8/8/8/8/PP6/R3K3 w - -", ROOK_ENDING_NONE},
        {"r3k3/p7/8/8/8/8/P7/R2QK3 w - -", ROOK_ENDING_NONE},   // a queen
        {"r3k3/p7/8/8/8/8/P7/R3K2R w - -", ROOK_ENDING_NONE},   // two rooks
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(rook_ending_rule(), c.rule) << c.fen;
        if (c.rule == ROOK_ENDING_DRAW) {
            EXPECT_EQ(eval_full(), 0) << c.fen;
        }
    }
}

TEST(EvalEndgame, RookEndingScalingComesBeforeTempo) {
    for (const char* fen : {"r3kb2/8/8/8/8/8/P7/R3K3 w - -", "r3kb2/8/8/8/8/8/P7/R3K3 b - -"}) {
        eval_setup(fen);
        int score = eval_full();
        EvalTrace t = eval_trace();
        int us = pos.side;
        EXPECT_EQ(score, before_division(t, us) / 4 + TEMPO_BONUS - before_division(t, 1 - us) / 4) << fen;
    }
}

TEST(EvalEndgame, PawnCountPenalties) {
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", -50, -50},
        {"4k3/p7/8/8/8/8/PP6/R3K3 w - -", 0, -25},
        {"4k3/pp6/8/8/8/8/P7/R3K3 w - -", -25, 0},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int out[2] = {0, 0};
        pawn_count_penalties(out);
        EXPECT_EQ(out[WHITE], c.white) << c.fen;
        EXPECT_EQ(out[BLACK], c.black) << c.fen;
    }
}

TEST(EvalReport, PrintsScorePhaseAndGroups) {
    eval_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    lazy_eval_allowed = 1;
    root_piece_material[WHITE] = 77;
    testing::internal::CaptureStdout();
    print_eval_report();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("eval 10 middlegame\n", 0), 0u) << out;
    for (const char* group : {"\nmaterial ", "\npiece-square tables ", "\npawns ", "\nking ", "\npieces ",
                              "\nendgame rules ", "\ntempo and trade-down "})
        EXPECT_NE(out.find(group), std::string::npos) << group;
    // The search's settings are left as they were.
    EXPECT_EQ(lazy_eval_allowed, 1);
    EXPECT_EQ(root_piece_material[WHITE], 77);
}

TEST(EvalReport, ExactColumnsAddUpToTheScore) {
    for (const char* fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
                            "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 b - -"}) {
        eval_setup(fen);
        testing::internal::CaptureStdout();
        print_eval_report();
        std::string out = testing::internal::GetCapturedStdout();
        int score = 0;
        char phase[32] = "";
        ASSERT_EQ(std::sscanf(out.c_str(), "eval %d %31s", &score, phase), 2) << out;
        int white = 0, black = 0;
        size_t at = out.find('\n');
        while (at != std::string::npos && at + 1 < out.size()) {
            size_t w = out.find(" white ", at), end = out.find('\n', at + 1);
            if (w != std::string::npos && w < end) {
                int a = 0, b = 0;
                ASSERT_EQ(std::sscanf(out.c_str() + w, " white %d black %d", &a, &b), 2);
                white += a;
                black += b;
            }
            at = end;
        }
        EXPECT_EQ(score, pos.side == WHITE ? white - black : black - white) << out;
    }
}

TEST(EvalReport, BlendAndEarlyResults) {
    eval_setup("r3k3/pp3ppp/2n5/8/8/2N5/PPP2PPP/R2QK3 w - -");
    testing::internal::CaptureStdout();
    print_eval_report();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" blend\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nblend "), std::string::npos) << out;

    eval_setup("4k3/8/8/8/8/8/8/3NKN2 w - -");
    testing::internal::CaptureStdout();
    print_eval_report();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("eval 0 endgame\n", 0), 0u) << out;
    EXPECT_NE(out.find("drawn material"), std::string::npos) << out;
}
