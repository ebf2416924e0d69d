// Pawn structure: the rank scan and the middlegame and endgame structure terms.
#include "eval/pawns.h"

#include <vector>

#include "test_eval_support.h"

TEST(EvalPawns, RankScanAndSentinels) {
    eval_setup("4k3/p3p3/4p3/8/8/4P3/4P2P/4K3 w - -");
    EXPECT_EQ(pawn_rank[WHITE][4 + 1], 6);  // e2 is the rearmost of e2, e3
    EXPECT_EQ(pawn_rank[BLACK][4 + 1], 1);  // e7 is the rearmost of e7, e6
    EXPECT_EQ(pawn_rank[WHITE][7 + 1], 6);
    EXPECT_EQ(pawn_rank[BLACK][0 + 1], 1);
    EXPECT_EQ(pawn_rank[WHITE][0 + 1], NO_WHITE_PAWN_ROW);
    EXPECT_EQ(pawn_rank[BLACK][7 + 1], NO_BLACK_PAWN_ROW);
    for (int c : {WHITE, BLACK}) {
        EXPECT_EQ(pawn_rank[c][0], c == WHITE ? 0 : 7);
        EXPECT_EQ(pawn_rank[c][9], c == WHITE ? 0 : 7);
    }
}

TEST(EvalPawns, StartPositionHasOnlyDuosAndCentrePawns) {
    eval_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (int f = 0; f < 8; ++f) {
        for (int s : {48 + f, 8 + f}) {
            int duo = f == 0 ? 0 : 2;
            EXPECT_EQ(pawn_eval_mg(s), duo) << s;
            EXPECT_EQ(pawn_eval_eg(s), duo) << s;
            bool centre = f == 3 || f == 4;
            EXPECT_EQ(centre_pawn_penalty(s), centre ? -10 : 0) << s;
            EXPECT_EQ(pst_mg(PAWN, pos.color[s], s), centre ? -5 : 0) << s;
        }
    }
}

TEST(EvalPawns, LoneSeventhRankPawnInTheEndgame) {
    // Isolated -20; passed 20 + 10 x (12 - 2/2 + 2 x 7) = 270; free path +60; unstoppable +800.
    eval_setup("8/4P3/4K3/8/8/8/8/k7 b - -");
    EXPECT_EQ(pawn_eval_eg(sq("e7")), 1110);
    // With White to move the pawn is unstoppable too.
    eval_setup("8/4P3/4K3/8/8/8/8/k7 w - -");
    EXPECT_EQ(pawn_eval_eg(sq("e7")), 1110);
    // A black knight can stop it (no rule of the square), and guards e8 from f6: no free path.
    eval_setup("8/4P3/4Kn2/8/8/8/8/k7 b - -");
    EXPECT_EQ(pawn_eval_eg(sq("e7")), 250);
    // The mirror image for Black.
    eval_setup("K7/8/8/8/8/4k3/4p3/8 w - -");
    EXPECT_EQ(pawn_eval_eg(sq("e2")), 1110);
}

TEST(EvalPawns, RuleOfTheSquare) {
    // White pawn a4, 4 steps from a8, Black to move. King e5 is 4 from a8: 4 < 4 - 1 fails.
    eval_setup("8/8/8/4k3/P7/8/8/7K b - -");
    int caught = pawn_eval_eg(sq("a4"));
    // King g5 is 6 from a8: 4 < 6 - 1, the pawn runs.
    eval_setup("8/8/8/6k1/P7/8/8/7K b - -");
    int runs = pawn_eval_eg(sq("a4"));
    // T = 1 on the 4th rank: the unstoppable bonus 80, and 2 per step of the enemy king from a5.
    EXPECT_EQ(runs - caught, 80 + 2 * 2);
}

TEST(EvalPawns, StructureTermsMiddlegameAndEndgame) {
    struct Case {
        const char* fen;
        const char* square;
        int mg, eg;
        const char* why;
    } cases[] = {
        {"4k3/3ppp2/8/8/8/4P3/3PPP2/4K3 w - -", "e3", -8, -18, "doubled (e2 behind), duo of the rearmost pawns"},
        {"4k3/3ppp2/8/8/8/4P3/3PPP2/4K3 w - -", "e2", 2, 2, "rearmost pawn is not doubled"},
        {"4k3/8/3p4/4P3/8/3P4/8/4K3 w - -", "d3", -10, -10, "backward: c-file empty, e-pawn two ahead"},
        {"4k3/4p3/8/4P3/8/3P4/8/4K3 w - -", "d3", -20, -10, "backward on an open file"},
        {"4k3/2p1p3/8/8/2P1P3/8/3P4/4K3 w - -", "d2", 0, 0, "start square, neighbours two ahead, path free"},
        {"4k3/2p1p3/8/8/2PpP3/8/3P4/4K3 w - -", "d2", -10, -10, "start square, neighbours two ahead, blocked"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", "e5", -20 + 10 + 18, -20 + 20 + 3 * (12 - 2 + 4) + 18, "isolated passed"},
        {"4k3/8/1p6/p7/8/1P6/7P/4K3 b - -", "a5", 10, 20, "black a-pawn candidate, judged by the b-file"},
        {"4k3/8/6p1/7p/8/6P1/P7/4K3 b - -", "h5", 10, 20, "black h-pawn candidate, judged by the g-file"},
        {"4k3/8/1p6/p7/8/1P6/1P6/4K3 b - -", "a5", 0, 0, "two b-file sentries outnumber one supporter"},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EXPECT_EQ(pawn_eval_mg(sq(c.square)), c.mg) << c.why << ": " << c.fen;
        EXPECT_EQ(pawn_eval_eg(sq(c.square)), c.eg) << c.why << ": " << c.fen;
    }
}

TEST(EvalPawns, RookBehindPassedPawn) {
    eval_setup("4k3/8/8/4P3/8/8/8/R3K3 w - -");
    int beside = pawn_eval_eg(sq("e5"));
    eval_setup("4k3/8/8/4P3/8/8/8/4KR2 w - -");
    EXPECT_EQ(pawn_eval_eg(sq("e5")), beside);
    // Behind it on the file, even with the own king in between.
    eval_setup("4k3/8/8/4P3/8/8/4K3/4R3 w - -");
    int king_moved = pawn_eval_eg(sq("e5")) - 70;
    eval_setup("4k3/8/8/4P3/8/8/4K3/R7 w - -");
    EXPECT_EQ(pawn_eval_eg(sq("e5")), king_moved);
}

TEST(EvalPawns, BlockedCentrePawns) {
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0},
        {"rnbqkbnr/pppppppp/8/8/8/3B4/PPPPPPPP/RN1QKBNR w KQkq -", -20, 0},
        {"rnbqkbnr/pppppppp/8/8/8/3bN3/PPPPPPPP/RNBQKB1R w KQkq -", -40, 0},
        {"rnbqkbnr/pppppppp/3NB3/8/8/8/PPPPPPPP/R2QKBNR w KQkq -", 0, -40},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        int out[2] = {0, 0};
        blocked_center_pawns(out);
        EXPECT_EQ(out[WHITE], c.white) << c.fen;
        EXPECT_EQ(out[BLACK], c.black) << c.fen;
    }
}

TEST(EvalPawns, PawnsOnTheLastRankAreSafe) {
    // Hand-made set-ups can put pawns where no front square exists; they must not be misread.
    eval_setup("P3k3/8/8/8/8/8/8/p3K3 w - -");
    EXPECT_EQ(pawn_eval_eg(sq("a8")), pawn_eval_eg(sq("a1")));
    EXPECT_EQ(pawn_eval_mg(sq("a8")), pawn_eval_mg(sq("a1")));
}

// Empties the pawn table's slot of the board's pawns, the one slot an evaluation of it reads.
static void empty_pawn_slot() { const_cast<PawnEntry&>(probe_pawns()) = PawnEntry{}; }

TEST(EvalPawns, PawnTableAnswersWhatAFreshScanComputes) {
    // Each group shares its pawns; kings, pieces and the side to move differ, and so do the
    // passed pawns' king, free-path, rule-of-the-square and rook-behind terms. Whichever of the
    // group filled the pawn table, every member must evaluate as with an empty table.
    const std::vector<std::vector<const char*>> groups = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
         "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq -",
         "r2qk2r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq -"},
        {"8/4P3/4K3/8/8/8/8/k7 b - -", "8/4P3/4Kn2/8/8/8/8/k7 b - -", "4R3/4P3/8/8/8/2K5/8/k3r3 w - -",
         "8/4P3/8/8/8/8/4R3/k3K3 w - -"},
        {"6k1/5p2/1p4p1/1P1p3p/3P3P/6P1/5PK1/8 w - -", "6k1/2b2p2/1p4p1/1P1p3p/3P3P/4B1P1/5PK1/8 b - -",
         "2r3k1/5p2/1p4p1/1P1p3p/3P3P/6P1/5PK1/2R5 w - -"},
    };
    for (const auto& group : groups) {
        std::vector<int> fresh;
        for (const char* fen : group) {
            eval_setup(fen);
            empty_pawn_slot();
            fresh.push_back(eval_full());
        }
        for (const char* filler : group) {
            eval_setup(filler);
            empty_pawn_slot();
            eval_full();
            for (std::size_t i = 0; i < group.size(); ++i) {
                eval_setup(group[i]);
                EXPECT_EQ(eval_full(), fresh[i]) << group[i] << " after " << filler;
            }
        }
    }
}
