// Leaf counts against an independent reference (Debian's stockfish, "go perft"), and the
// make/take back pair checked bit for bit over whole trees.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/zobrist.h"
#include "test_board_support.h"

using board_test::setup_fen;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One row of the table: perft(depth) from fen must give nodes. setup_fen reads the castling
// letters itself and switches to Chess960 when they are rook files, so a row needs no variant
// field.
struct PerftCase {
    const char* what;
    const char* fen;  // file letters in the castling field: Chess960
    int depth;
    std::uint64_t nodes;
};

// The nodes are leaves at exactly the given depth, so a line that ends early in mate or stalemate
// adds nothing: the stalemate row has 0 at depth 5. Depth and nodes belong together; changing the
// depth needs a new reference count.
const PerftCase PERFT_CASES[] = {
    {"castling both sides, pins, en passant", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"en passant exposing the king on a rank", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"promotions with and without capture", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"promotion onto a piece, discovered checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"middle game, both castled", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"en passant would expose the king to a queen", "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 5, 117741},
    {"en passant out of a bishop's check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 5, 206379},
    {"pinned pawn, rook against king", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 5, 185429},
    {"bare rooks, all four castlings", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 314346},
    {"castling through bishop and queen lines", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"queens attacking the castling squares", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"castling out of check refused", "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", 5, 2608812},
    {"king-side right only", "1k6/1b6/8/8/7R/8/8/4K2R b K - 0 1", 5, 1063513},
    {"promotion races with knights", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
    {"promotion next to a rook", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 5, 266199},
    {"lone pawn promoting", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 18135},
    {"double check: only king moves", "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1", 5, 26718},
    {"knight pinned against the king", "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", 5, 86829},
    {"queen and knight against king", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 5, 811573},
    {"short castling, lone rook", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 5, 120330},
    {"long castling, lone rook", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 5, 141077},
    {"stalemate: nothing below the root", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5, 0},
    {"check on the first move, promotions", "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w KQ - 3 9", 4, 2433142},
    // Chess960.
    {"960 king on g1 with rooks f1 h1", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
    {"960 king g1, rooks e1 h1", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366},
    {"960 rook on the king's target g1", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
    {"960 black rights only", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958},
    {"960 queen in the middle", "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", 4, 1171749},
    {"960 king on the b-file", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 4, 242723},
    {"960 king b1, king-side rook c1", "rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1", 4, 138584},
    {"960 king already on c1, rook a1", "r1k4r/8/8/8/8/8/8/R1K4R w HAha - 0 1", 4, 313736},
    {"960 king on c1, rook b1", "1rk4r/8/8/8/8/8/8/1RK4R w HBhb - 0 1", 4, 238938},
    {"960 king already on g1, rook h1", "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", 4, 242097},
    {"960 rook on g1 beside king e1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 4, 272627},
    {"960 king d1 and rook c1 swap", "2rk1r2/8/8/8/8/8/8/2RK1R2 w FCfc - 0 1", 4, 183765},
    {"960 king f1, rook h1 lands on f1", "r4k1r/8/8/8/8/8/8/R4K1R w HAha - 0 1", 4, 295325},
    {"960 attacked squares on the way", "1r2k1r1/3n4/8/8/2b5/8/8/1R2K1R1 w GBgb - 0 1", 4, 576873},
    {"960 black to move, bishop on the path", "r1k3r1/8/8/3b4/8/8/8/R1K3R1 b GAga - 0 1", 4, 586086},
    {"960 rook between, bishop eyeing", "rk2r3/1n6/8/8/8/8/5b2/RK2R3 w EAea - 0 1", 4, 477071},
};

// Leaves counted with make_move at every level, checking the whole position after every take
// back and the key after every make, and the leaf counter at every node.
std::uint64_t walk(int depth) {
    // The position itself is the one leaf here, so nothing is generated; the move that led to it
    // is checked one level up.
    if (depth == 0) return 1;
    Move list[MAX_MOVES];
    // The list may hold moves that make_move refuses below, so count is only an upper bound on the
    // legal moves.
    const int count = generate_moves(list);
    // The leaf counter answers what the list and the legality counter answer.
    EXPECT_EQ(legal_move_count(), count_legal(list, count, in_check(pos.side)));
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        // Taken anew for each move, so a field left wrong is reported against the move that did it
        // and not against a later one.
        const auto before = board_test::snapshot();
        // A zero return means the move is not on the board, so take_back must not follow: it would
        // undo the move made one level up.
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) {
            EXPECT_TRUE(board_test::same_position(before)) << "refused move left a trace";
            continue;
        }
        // pos.hash is what make_move left behind, position_key works the key out afresh; a term
        // missed during the move shows here as a difference.
        EXPECT_EQ(pos.hash, position_key());
        EXPECT_TRUE(position_ok());
        total += walk(depth - 1);
        // The recursion has taken back its own moves by now, so this undoes exactly the move made
        // above.
        take_back();
        EXPECT_TRUE(board_test::same_position(before)) << list[i].from << "-" << list[i].to;
        // HasFailure covers the whole running test, so one mismatch ends the loops of all levels
        // on the way up. The total is then partial, which no longer matters.
        if (::testing::Test::HasFailure()) return total;
    }
    return total;
}

}  // namespace

TEST(BoardPerft, InitialPositionShallowDepths) {
    setup_fen(START);
    // The index is the depth, with the root alone at 0. Depth 1 is 16 pawn moves and 4 knight
    // moves, 20; each has 20 replies, hence 400 at depth 2.
    const std::uint64_t expected[] = {1, 20, 400, 8902, 197281, 4865609};
    for (int d = 0; d < 6; ++d) EXPECT_EQ(perft(d), expected[d]) << "depth " << d;
}

TEST(BoardPerft, InitialPositionDepthSix) {
    setup_fen(START);
    // Kept to show that counting the whole tree hands back the key it started with; the two
    // counters must likewise be at 0 again.
    const HashKey key = pos.hash;
    EXPECT_EQ(perft(6), 119060324u);
    EXPECT_EQ(pos.hash, key);
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(pos.ply, 0);
}

TEST(BoardPerft, ReferenceTable) {
    for (const PerftCase& c : PERFT_CASES) {
        // Sets variant and notation for each row too, so standard and Chess960 rows can stand in
        // any order.
        setup_fen(c.fen);
        const HashKey key = pos.hash;
        EXPECT_EQ(perft(c.depth), c.nodes) << c.what << ": " << c.fen;
        EXPECT_EQ(pos.hash, key) << c.what;
        EXPECT_EQ(pos.hply, 0) << c.what;
    }
    // The last rows leave the Chess960 variant in the global position, which later tests share.
    board_test::set_variant("normal");
}

// perft counts its last half-move without making it; the walk makes every move, so the two
// agreeing shows the short cut answers exactly as make_move does.
TEST(BoardPerft, MakeTakeBackRestoresEveryFieldOverWholeTrees) {
    for (const PerftCase& c : PERFT_CASES) {
        setup_fen(c.fen);
        // Each row has depth 4 or 5, so 3 is what runs. The walk copies and compares the position
        // around each move, and the first row alone has 4085603 leaves at its full depth.
        const int depth = c.depth > 3 ? 3 : c.depth;
        // c.nodes belongs to the full depth, so the count for the shorter tree has to come from
        // perft.
        const std::uint64_t expected = perft(depth);
        EXPECT_EQ(walk(depth), expected) << c.what;
        // Leaves the loop and not the test, so that the variant is still put back below.
        if (HasFailure()) break;
    }
    board_test::set_variant("normal");
}

TEST(BoardPerft, NoLegalMoveGivesZeroAtEveryDepth) {
    setup_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // Depth 0 counts the root without needing a move, so a stalemate still gives 1; from depth 1
    // on there is nothing to follow and the sum stays 0.
    EXPECT_EQ(perft(0), 1u);
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(perft(d), 0u);
}
