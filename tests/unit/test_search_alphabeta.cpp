// Alpha-beta search: table cutoffs by node kind, null-move conditions, static returns,
// extensions, mate and draw scores, root behaviour.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/config.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "book/bitbases.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "test_search_support.h"

namespace {

// Quiet middlegame-like position, White to move, pieces on both sides.
constexpr const char* QUIET = "r3k2r/ppp2ppp/2n1bn2/3p4/3P4/2N1BN2/PPP2PPP/R3K2Rw--";

// Puts the search globals in a known state before each test, so that a score or node count doesn't
// depend on what ran earlier. The tests then call search() directly, with pos.ply choosing between
// root (0) and inner node and with depth counted in quarters of a ply, so 8 means two plies.
class SearchAlphaBeta : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state();
        clear_ordering_tables();
        // With lazy evaluation off, evaluate() and the search work from full scores; the test of
        // the static return compares the two to the point.
        lazy_eval_allowed = 0;
        follow_pv = 0;
        stop_flag = 0;
        nodes = 0;
        poll_interval = POLL_NODES;
        // The search writes null_depth when it tries a null move. Tests that ask whether one was
        // tried put 999 here first and look for a change.
        null_depth = 0;
    }
    void TearDown() override {
        pos.ply = 0;
        restore_search_state();
    }
};

// The entry's draft of 400 is far beyond the depth asked for, so depth can't be the reason for
// refusing it. Material is level in QUIET, so 777 can come from the table but hardly from
// searching the moves.
TEST_F(SearchAlphaBeta, ExactEntryCutsOnlyInNullWindowNodesBelowTheRoot) {
    struct Case { const char* what; int ply, alpha, beta, from_table; } cases[] = {
        {"null window, ply 1", 1, 776, 777, 1},
        {"PV window, ply 1", 1, -1000, 1000, 0},
        {"null window, root", 0, 776, 777, 0},
    };
    for (const Case& c : cases) {
        setup_position(QUIET);
        pos.ply = c.ply;
        // The entry goes under the key of the current position, so the position has to be set up
        // before the store.
        store_hash(400, HASH_EXACT, 777, Move{});
        const int score = search(c.alpha, c.beta, 8, 1);
        EXPECT_EQ(score == 777, c.from_table == 1) << c.what << " gave " << score;
    }
}

// A bound outside the window gives back the window's edge and not the stored value: an upper bound
// of -300 in (-200, 200) returns -200, a lower bound of 300 returns 200. The window is wide open
// here, so unlike exact entries, bounds do cut in PV nodes.
TEST_F(SearchAlphaBeta, BoundEntriesCutAtTheWindowEdge) {
    setup_position(QUIET);
    pos.ply = 1;
    store_hash(400, HASH_ALPHA, -300, Move{});
    EXPECT_EQ(search(-200, 200, 8, 1), -200);
    setup_position(QUIET);
    pos.ply = 1;
    store_hash(400, HASH_BETA, 300, Move{});
    EXPECT_EQ(search(-200, 200, 8, 1), 200);
}

// The QUIET rows each change one condition of the "allowed" row, so a failure names the condition
// that broke. Their beta of -600 lies far below the score of a level position, which gives a null
// move every reason to be tried.
TEST_F(SearchAlphaBeta, NullMoveOnlyWhereAllowed) {
    constexpr int UNTOUCHED = 999;
    struct Case {
        const char* what;
        const char* position;
        int ply, alpha, beta, depth, null_ok, tried;
    } cases[] = {
        {"allowed", QUIET, 1, -601, -600, 5, 1, 1},
        {"in check", "r3k2r/ppp2ppp/4bn2/1B1p4/3P4/2N1BN2/PPP2PPP/R3K2Rb--", 1, -601, -600, 5, 1, 0},
        {"PV node", QUIET, 1, -1000, -600, 5, 1, 0},
        {"root", QUIET, 0, -601, -600, 5, 1, 0},
        {"one ply left", QUIET, 1, -601, -600, 4, 1, 0},
        {"after a null move", QUIET, 1, -601, -600, 5, 0, 0},
        {"king and pawns", "4k3/ppp5/8/8/8/8/PPP5/4K3w--", 1, -601, -600, 5, 1, 0},
    };
    for (const Case& c : cases) {
        setup_position(c.position);
        pos.ply = c.ply;
        null_depth = UNTOUCHED;
        search(c.alpha, c.beta, c.depth, c.null_ok);
        // Depth 5 leaves the children too little depth for null moves of their own.
        EXPECT_EQ(null_depth != UNTOUCHED, c.tried == 1) << c.what;
        // Making and unmaking the null move and the real moves must leave the ply balanced.
        EXPECT_EQ(pos.ply, c.ply);
    }
}

// The rows sit on both sides of the steps. At depth 28 one more point of material, 4021 against
// 4020, raises the reduction from 4 to 5; at material 4020 it goes from 3 to 4 between depths 24
// and 25.
TEST_F(SearchAlphaBeta, NullMoveReductionGrowsWithMaterialAndDepth) {
    struct Case { int depth, material, r; } cases[] = {
        {28, 4021, 5}, {28, 4020, 4}, {8, 4020, 3}, {24, 4020, 3}, {25, 4020, 4},
        {45, 4020, 5}, {65, 4021, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(null_move_reduction(c.depth, c.material), c.r) << c.depth;
}

TEST_F(SearchAlphaBeta, NullMoveRestoresThePosition) {
    setup_position("r3k2r/ppp2ppp/2n1bn2/3pP3/8/2N1BN2/PPP2PPP/R3K2Rw--");
    ASSERT_TRUE(make_move(49, 33, MOVE_DOUBLE, 0));  // b2-b4 sets an en-passant square
    ASSERT_TRUE(make_move(14, 30, MOVE_DOUBLE, 0));  // g7-g5
    const HashKey key = pos.hash;
    const int ep = pos.ep, fifty = pos.fifty, hply = pos.hply, side = pos.side;
    pos.ply = 1;
    null_depth = 999;
    // Same window, depth and ply as the "allowed" row above, so that a null move is tried here
    // too.
    search(-601, -600, 5, 1);
    // Without this check the comparisons below would prove nothing about the null move if the
    // search had skipped it.
    ASSERT_NE(null_depth, 999);
    EXPECT_EQ(pos.hash, key);
    EXPECT_EQ(pos.ep, ep);
    EXPECT_EQ(pos.fifty, fifty);
    EXPECT_EQ(pos.hply, hply);
    EXPECT_EQ(pos.side, side);
    // Equality with the saved key shows that nothing drifted during the search; this also ties the
    // running key to the one position_key() gives for the board.
    EXPECT_EQ(pos.hash, position_key());
}

// With one ply left, a null-window node whose evaluation is at least 150 above beta returns at
// once. For an evaluation of 20, beta is -130 and the window (-131, -130) returns -130; the window
// (-130, -129) leaves a margin of 149 and the moves are searched.
TEST_F(SearchAlphaBeta, OnePlyFromTheHorizonReturnsStatically) {
    setup_position(QUIET);
    pos.ply = 1;
    const int eval = evaluate(-MATE, MATE);
    const int beta = eval - 150;
    EXPECT_EQ(search(beta - 1, beta, 4, 1), eval - 150);
    EXPECT_EQ(nodes, 1);  // no move was generated or searched
    nodes = 0;
    // An entry left by the call before could answer this one and hide whether the moves were
    // searched.
    clear_hash_table();
    search(beta, beta + 1, 4, 1);  // 149 above beta only: the moves are searched
    EXPECT_GT(nodes, 1);
    nodes = 0;
    clear_hash_table();
    search(beta - 1, beta, 4, 0);  // not after a null move
    EXPECT_GT(nodes, 1);
}

// A mated side scores its ply minus MATE, so at ply 4 the result is 4 - MATE and nearer mates
// score worse for the loser. With no legal move nothing raises alpha, hence the upper bound even
// though the window was full.
TEST_F(SearchAlphaBeta, MateAndStalemateAreStoredAsUpperBounds) {
    struct Case { const char* position; int score; } cases[] = {
        {"k7/1Q6/1K6/8/8/8/8/8b--", 4 - MATE},
        {"k7/2Q5/1K6/8/8/8/8/8b--", 0},
    };
    for (const Case& c : cases) {
        setup_position(c.position);
        pos.ply = 4;
        EXPECT_EQ(search(-MATE, MATE, 8, 1), c.score) << c.position;
        const HashEntry& entry = hash_table[pos.hash % hash_table_entries];
        EXPECT_EQ(stored_key(entry), pos.hash);
        EXPECT_EQ(entry.bound, HASH_ALPHA);
        int bound, null_ok = 1;
        Move move;
        // The draft is the depth plus the game ply, 8 + pos.hply, as the store wrote it. pos.ply
        // is still 4, so the mate score has to come back as the same 4 - MATE.
        EXPECT_EQ(probe_hash(8 + pos.hply, MATE, 0, &bound, &move, &null_ok), c.score);
    }
}

// The count is written straight into pos.fifty and leaves pos.hash as it was. A stored draw would
// therefore also answer for the same position with a low count, which is why the node must not be
// stored. More than one node shows that the moves were searched before the draw was given.
TEST_F(SearchAlphaBeta, FiftyMovesDrawAfterSearchingStoresNothing) {
    setup_position(QUIET);
    pos.fifty = 100;
    start_time = read_clock();
    testing::internal::CaptureStdout();
    EXPECT_EQ(search(-MATE, MATE, 8, 1), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Read after the search and divided by 10 to get centiseconds, so it is an upper limit for the
    // time in the printed line.
    const int spent = clock_elapsed(start_time) / 10;
    EXPECT_NE(stored_key(hash_table[pos.hash % hash_table_entries]), pos.hash);
    EXPECT_GT(nodes, 1);
    // The root's last line: depth, score, centiseconds since the start, nodes, moves. (A capture
    // resets the count, so the first lines may show other scores.)
    ASSERT_GE(printed.size(), 2u);
    // Starts before the closing newline to find the one ahead of the last line: in "a\nb\n", size
    // 4, the search from index 2 finds index 1 and the line begins at 2. The size check above
    // keeps the unsigned subtraction from wrapping.
    const std::size_t last = printed.rfind('\n', printed.size() - 2);
    const std::string line = printed.substr(last == std::string::npos ? 0 : last + 1);
    int depth = 0, score = 1, centiseconds = -1;
    long long counted = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centiseconds, &counted), 4)
        << printed;
    EXPECT_EQ(score, 0) << printed;
    EXPECT_GE(centiseconds, 0);
    EXPECT_LE(centiseconds, spent);
}

// Both kings step aside and back (e1-d1, e8-d8, d1-e1, d8-e8), which brings the first position
// back once. There are no castling rights to lose, so the key is the same. Below the root one
// recurrence is enough for a draw, in a single node; the root still has to find a move and a real
// score.
TEST_F(SearchAlphaBeta, RepetitionIsADrawBelowTheRootOnly) {
    setup_position("4k3/8/8/8/8/8/8/R3K3w--");
    ASSERT_TRUE(make_move(60, 59, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(4, 3, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(59, 60, MOVE_NORMAL, 0));
    ASSERT_TRUE(make_move(3, 4, MOVE_NORMAL, 0));
    pos.ply = 1;
    EXPECT_EQ(search(-MATE, MATE, 8, 1), 0);
    EXPECT_EQ(nodes, 1);
    pos.ply = 0;
    testing::internal::CaptureStdout();
    EXPECT_GT(search(-MATE, MATE, 8, 1), 300);  // a rook up
    testing::internal::GetCapturedStdout();
}

TEST_F(SearchAlphaBeta, RootCutoffPrintsNothing) {
    setup_position(QUIET);
    testing::internal::CaptureStdout();
    // Beta of -2000 is far below a level position's score, so a root move fails high at once; a
    // cutoff like that gives no thinking line.
    const int score = search(-MATE, -2000, 8, 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(score, -2000);
    EXPECT_EQ(printed, "");
}

TEST_F(SearchAlphaBeta, RootImprovementsPrintThinkingLines) {
    setup_position(QUIET);
    testing::internal::CaptureStdout();
    const int score = search(-MATE, MATE, 8, 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(printed.empty());
    // The blanks on both sides make the score match as a whole field: 12 isn't found inside 112.
    const std::string shown = ' ' + std::to_string(score) + ' ';
    EXPECT_NE(printed.find(shown), std::string::npos) << printed;
    EXPECT_NE(pv[0][0].from + pv[0][0].to, 0);
}

// Extensions are in quarter plies, 4 being a full ply, and other nodes get half of what PV nodes
// get. Reasons don't add up: the rook taken with check gives 6, not 6 + 4. Retaking a knight
// extends when it had just taken a knight, not when it had taken a pawn.
TEST_F(SearchAlphaBeta, ExtensionsByMoveKindAndNodeKind) {
    constexpr Move NONE{0, 0, 0, 0};
    struct Case {
        const char* what;
        const char* position;
        Move before, move;  // before: an earlier move, when the case needs one
        int gives_check, mate_threat;
        int pv_ext, other_ext;
    } cases[] = {
        {"quiet", QUIET, NONE, {55, 47, MOVE_NORMAL, 0}, 0, 0, 0, 0},
        {"check", QUIET, NONE, {55, 47, MOVE_NORMAL, 0}, 1, 0, 4, 2},
        {"mate threat", QUIET, NONE, {55, 47, MOVE_NORMAL, 0}, 0, 1, 4, 2},
        {"knight retaken", "4k3/8/4p3/3n4/8/2N5/8/R3K3w--", {42, 27, MOVE_NORMAL, 0}, {20, 27, MOVE_NORMAL, 0}, 0, 0, 4, 2},
        {"knight that took a pawn retaken", "4k3/8/4p3/3p4/8/2N5/8/R3K3w--", {42, 27, MOVE_NORMAL, 0},
         {20, 27, MOVE_NORMAL, 0}, 0, 0, 0, 0},
        {"pawn to seventh, endgame", "4k3/8/3P4/8/8/8/8/4K3w--", NONE, {19, 11, MOVE_NORMAL, 0}, 0, 0, 4, 2},
        {"pawn to sixth, endgame", "4k3/8/8/3P4/8/8/8/4K3w--", NONE, {27, 19, MOVE_NORMAL, 0}, 0, 0, 2, 1},
        {"pawn to seventh, middlegame", "r2qk2r/8/3P4/8/8/8/8/R2QK2Rw--", NONE, {19, 11, MOVE_NORMAL, 0}, 0, 0, 0, 0},
        {"black pawn to its seventh", "4k3/8/8/8/8/3p4/8/4K3b--", NONE, {43, 51, MOVE_NORMAL, 0}, 0, 0, 4, 2},
        {"white pawn to its third", "4k3/8/8/8/8/8/3P4/4K3w--", NONE, {51, 43, MOVE_NORMAL, 0}, 0, 0, 0, 0},
        {"last rook taken", "4k3/p7/8/8/8/8/P7/3rK3w--", NONE, {60, 59, MOVE_NORMAL, 0}, 0, 0, 6, 3},
        {"last queen taken", "4k3/p7/8/8/8/8/P7/3qK3w--", NONE, {60, 59, MOVE_NORMAL, 0}, 0, 0, 8, 4},
        {"last knight taken", "4k3/p7/8/8/8/8/P7/3nK3w--", NONE, {60, 59, MOVE_NORMAL, 0}, 0, 0, 4, 2},
        {"last bishop taken", "4k3/p7/8/8/8/8/P2b4/4K3w--", NONE, {60, 51, MOVE_NORMAL, 0}, 0, 0, 4, 2},
        {"rook taken, knight left", "4k3/p7/8/8/8/8/P7/3rK2Nw--", NONE, {60, 59, MOVE_NORMAL, 0}, 0, 0, 0, 0},
        {"rook taken with check", "4k3/p7/8/8/8/8/P7/3rK3w--", NONE, {60, 59, MOVE_NORMAL, 0}, 1, 0, 6, 3},
    };
    for (const Case& c : cases) {
        for (int pv_node = 0; pv_node < 2; pv_node++) {
            setup_position(c.position);
            // NONE has equal from and to squares, which no real move has, so it marks a case
            // without an earlier move.
            if (c.before.from != c.before.to) {
                ASSERT_TRUE(make_move(c.before.from, c.before.to, c.before.type, 0)) << c.what;
            }
            ASSERT_TRUE(make_move(c.move.from, c.move.to, c.move.type, 0)) << c.what;
            // The move is already on the board, so the function judges the last move made and
            // material_sum() counts what is left after a capture. Check and mate threat are passed
            // in as flags, whatever the board shows.
            EXPECT_EQ(move_extension(c.gives_check, c.mate_threat, pv_node, material_sum()), pv_node ? c.pv_ext : c.other_ext)
                << c.what << (pv_node ? " (PV)" : "");
        }
    }
}

// With x from the formula below, ply 1 at depth 16 gives 2 * (4 + 1) / 3 = 3, so it is early and
// needs a capture or pawn move. Ply 2 at depth 4 gives x = 2, a probe for any move. Ply 6 at depth
// 4 gives x = 4, so it is late and the load type decides by the number of men.
TEST_F(SearchAlphaBeta, BitbaseProbesWeighPlyAgainstDepth) {
    const int saved_men = settings.egbb_men, saved_type = settings.egbb_load_type;
    struct Case {
        const char* what;
        const char* position;
        Move last;
        int ply, depth, load_type, men_limit, due;
    } cases[] = {
        // x = (2 * (depth / 4 + ply)) / 3
        {"early, quiet piece move", "4k3/8/8/8/8/8/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 1, 16, 0, 5, 0},
        {"early, pawn move", "4k3/8/8/8/8/8/4P3/R3K3w--", {52, 44, MOVE_NORMAL, 0}, 1, 16, 0, 5, 1},
        {"early, capture", "4k3/8/8/8/8/8/r3P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 1, 16, 0, 5, 1},
        {"at two thirds", "4k3/8/8/8/8/8/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 2, 4, 0, 5, 1},
        {"late, load type 0", "4k3/8/8/8/8/8/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 6, 4, 0, 5, 0},
        {"late, 4 men, load type 1", "4k3/8/8/8/8/8/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 6, 4, 1, 5, 1},
        {"late, 5 men, load type 1", "4k3/8/8/8/8/3p4/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 6, 4, 1, 5, 0},
        {"late, 5 men, load type 3", "4k3/8/8/8/8/3p4/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 6, 4, 3, 5, 1},
        {"more men than the setting", "4k3/8/8/8/8/8/4P3/R3K3w--", {56, 48, MOVE_NORMAL, 0}, 2, 4, 3, 3, 0},
    };
    for (const Case& c : cases) {
        setup_position(c.position);
        ASSERT_TRUE(make_move(c.last.from, c.last.to, c.last.type, 0)) << c.what;
        settings.egbb_load_type = c.load_type;
        settings.egbb_men = c.men_limit;
        // Set after the move, so that the rule reads exactly the ply of the case.
        pos.ply = c.ply;
        EXPECT_EQ(bitbase_probe_due(c.depth), c.due) << c.what;
    }
    settings.egbb_men = saved_men;
    settings.egbb_load_type = saved_type;
}

// King and rook against king: every position after a root move is lost for Black in 20 plies,
// but faster with the rook on a8, where the fifty-move file says the reset comes 95 plies away.
int rook_on_a8(int piece, int square) { return piece == 3 && square == 56; }
// Stands in for the library's probe and answers for the side to move, Black, hence the negative
// scores. The library counts squares from a1, so its 56 is a8, which is 0 on the engine's board.
int fake_mate(int, int, int, int piece1, int square1, int, int, int, int) {
    return rook_on_a8(piece1, square1) ? -(MATE - 10) : -(MATE - 20);
}
int fake_fifty(int, int, int, int piece1, int square1, int, int, int, int) {
    return rook_on_a8(piece1, square1) ? -(EGBB_FIFTY + 95) : -(EGBB_FIFTY + 20);
}

// The expected MATE - 21 is one ply for the root move plus the 20 of the fake answer; Ra8 would
// look better at 10 plies if the fifty-move count were ignored. The other moves stay clear of the
// rule with 11 + 20 = 31.
TEST_F(SearchAlphaBeta, RootMovesIntoAFiftyMoveEndingTakeTheLibraryAnswerAtOnce) {
    const int saved_men = settings.egbb_men;
    settings.egbb_men = 5;
    bitbases_loaded = 1;
    egbb_probe = fake_mate;
    // Ten plies played already: Ra8's mate would come after the rule draws (11 + 95 > 100), so
    // the root takes another rook move, each answered at ply 1 without a look further.
    setup_position("4k3/8/8/8/8/8/8/R3K3w--");
    pos.fifty = 10;
    egbb_probe_fifty = fake_fifty;
    nodes = 0;
    EXPECT_EQ(search(-MATE, MATE, 6 * ONE_PLY, 1), MATE - 21);
    EXPECT_NE(pv[0][0].to, 0) << "Ra8";
    EXPECT_EQ(pv_length[0], 1);
    // White has 15 legal moves, ten with the rook and five with the king, so a root that looks no
    // deeper than its children stays within this limit.
    EXPECT_LE(nodes, 20);
    // Without a fifty-move file the probes come where the depth says.
    setup_position("4k3/8/8/8/8/8/8/R3K3w--");
    pos.fifty = 10;
    egbb_probe_fifty = nullptr;
    nodes = 0;
    search(-MATE, MATE, 6 * ONE_PLY, 1);
    // With five plies left at ply 1, x is 2 * (5 + 1) / 3 = 4, too early to probe after a quiet
    // move, so the search goes deeper and visits more nodes.
    EXPECT_GT(nodes, 40);
    // The rule's draw of a win is no distance from the root; a mate is.
    pos.ply = 3;
    EXPECT_EQ(bitbase_score_from_root(EGBB_RULE_DRAWN), EGBB_RULE_DRAWN);
    EXPECT_EQ(bitbase_score_from_root(-EGBB_RULE_DRAWN_TOP), -EGBB_RULE_DRAWN_TOP);
    // Ten plies from this node plus the three already played make 13 from the root, with the sign
    // kept for the losing side.
    EXPECT_EQ(bitbase_score_from_root(MATE - 10), MATE - 13);
    EXPECT_EQ(bitbase_score_from_root(-(MATE - 10)), -(MATE - 13));
    pos.ply = 0;
    // The probe pointers and the loaded flag are globals that TearDown doesn't reset itself; left
    // set, the fakes would answer in later searches.
    egbb_probe = nullptr;
    egbb_probe_fifty = nullptr;
    bitbases_loaded = 0;
    settings.egbb_men = saved_men;
}

}  // namespace
