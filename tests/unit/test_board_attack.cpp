// attacked() and in_check() on the square arrays.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "test_board_support.h"

using board_test::square;

namespace {

// One row: the position to set up, the square asked about and the answer wanted. The text in what
// is printed on failure, so it should tell rows on the same position apart.
struct AttackCase {
    const char* what;
    const char* fen;
    const char* sq;
    int s;  // colour asking; the attacker is 1 - s
    // Compared for equality, so a yes has to come back as exactly 1, not as some other nonzero
    // value.
    int expected;
};

// The colour column names the side that asks, not the attacker: e3 with BLACK is 1 because White's
// pawns on d2 and f2 cover it. The wrap rows put a piece on the a or h file and ask about squares
// across the board edge, which step arithmetic on square numbers could reach by mistake.
const AttackCase ATTACK_CASES[] = {
    {"e3 by pawns d2 f2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3", BLACK, 1},
    {"f3 by knight and pawns", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "f3", BLACK, 1},
    {"e4 not reached", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", BLACK, 0},
    {"e6 not by White", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e6", BLACK, 0},
    {"e6 by Black's pawns", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e6", WHITE, 1},
    {"bishop h4 does not wrap to a5", "4k3/8/8/8/7B/8/8/4K3 w - - 0 1", "a5", BLACK, 0},
    {"bishop h4 does not wrap to a3", "4k3/8/8/8/7B/8/8/4K3 w - - 0 1", "a3", BLACK, 0},
    {"bishop h4 reaches e1", "4k3/8/8/8/7B/8/8/4K3 w - - 0 1", "e1", BLACK, 1},
    {"rook a4 does not wrap to h5", "4k3/8/8/8/R7/8/8/4K3 w - - 0 1", "h5", BLACK, 0},
    {"rook a4 along the rank to h4", "4k3/8/8/8/R7/8/8/4K3 w - - 0 1", "h4", BLACK, 1},
    {"knight a4 does not wrap", "4k3/8/8/8/N7/8/8/4K3 w - - 0 1", "h3", BLACK, 0},
    {"knight h4 does not wrap", "4k3/8/8/8/7N/8/8/4K3 w - - 0 1", "a6", BLACK, 0},
    {"knight h4 reaches g6", "4k3/8/8/8/7N/8/8/4K3 w - - 0 1", "g6", BLACK, 1},
    {"king next to the square", "8/8/8/3k4/8/8/8/4K3 w - - 0 1", "e4", WHITE, 1},
    {"king two squares away", "8/8/8/3k4/8/8/8/4K3 w - - 0 1", "f5", WHITE, 0},
    {"rook behind an empty square", "8/8/8/3k4/8/8/8/1r2K3 w - - 0 1", "d1", WHITE, 1},
    {"rook blocked by a piece", "8/8/8/3k4/8/8/8/1r1NK3 w - - 0 1", "e1", WHITE, 0},
    {"pawn d4 takes c5", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "c5", BLACK, 1},
    {"pawn d4 takes e5", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "e5", BLACK, 1},
    {"pawn d4 not straight ahead", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "d5", BLACK, 0},
    {"pawn d4 not backwards c3", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "c3", BLACK, 0},
    {"pawn d4 not backwards e3", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "e3", BLACK, 0},
    {"black pawn takes downwards", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e4", WHITE, 1},
    {"black pawn not upwards", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e6", WHITE, 0},
    {"own piece on the square is ignored", "4k3/8/8/8/8/8/4K3/r6Q w - - 0 1", "h1", WHITE, 1},
    {"pinned black knight still attacks", "4k3/8/4n3/8/8/8/8/4R1K1 w - - 0 1", "d4", WHITE, 1},
    {"queen on a diagonal far away", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h8", WHITE, 1},
};

}  // namespace

TEST(BoardAttack, TableOfSquares) {
    // Every row sets up its own board, so rows don't depend on their order, and a failed EXPECT
    // lets the remaining rows run.
    for (const AttackCase& c : ATTACK_CASES) {
        board_test::setup_fen(c.fen);
        EXPECT_EQ(attacked(square(c.sq), c.s), c.expected) << c.what;
    }
}

TEST(BoardAttack, InCheckUsesTheKingSquare) {
    board_test::setup_fen("4k3/8/8/8/8/8/3n4/4K3 w - - 0 1");
    EXPECT_EQ(in_check(WHITE), 0);
    board_test::setup_fen("4k3/8/8/8/8/3n4/8/4K3 w - - 0 1");
    // From d3 the knight reaches e1, one file and two ranks away; from d2, right beside the king,
    // it did not.
    EXPECT_EQ(in_check(WHITE), 1);
    EXPECT_EQ(in_check(BLACK), 0);
    // A set-up without a king has nothing in check.
    board_test::setup_compact("8/8/8/8/8/3n4/8/8w--");
    EXPECT_EQ(in_check(WHITE), 0);
}

TEST(BoardAttack, DiscoveredAttackAlongOneLine) {
    // Knight d2 pinned by the bishop b4 to the king e1.
    board_test::setup_fen("4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1");
    const int k = square("e1");
    // Leaving for f3 clears the diagonal b4-c3-d2-e1, so the bishop now hits the king.
    EXPECT_EQ(discovered_attack(k, square("d2"), square("f3"), WHITE), 1);
    EXPECT_EQ(discovered_attack(k, square("d2"), square("c3"), WHITE), 0);  // still between
    EXPECT_EQ(discovered_attack(k, square("e2"), square("e4"), WHITE), 0);  // nothing behind
    EXPECT_EQ(discovered_attack(k, square("g3"), square("g4"), WHITE), 0);  // not on a line
}

// The slider attack sets against a plain walk, square by square, on random occupancies.
TEST(BoardAttack, SliderAttackSetsMatchAWalk) {
    // Reference answer built from file and rank instead of square numbers, so a ray ends at the
    // board edge: from file 7 a step of +1 gives 8 and the loop stops at once. The starting square
    // is never part of the set.
    auto walk = [](int sq, Bitboard occupied, const int (&steps)[4][2]) {
        Bitboard b = 0;
        for (const auto& st : steps) {
            for (int f = (sq & 7) + st[0], r = (sq >> 3) + st[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += st[0], r += st[1]) {
                // The bit is set before the blocker test, so the first occupied square belongs to
                // the set and those behind it don't.
                b |= square_bit(r * 8 + f);
                if (occupied & square_bit(r * 8 + f)) break;
            }
        }
        return b;
    };
    constexpr int straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    constexpr int diagonal[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    // The fixed seed gives the same boards on every run. It must not be zero, since the shifts and
    // xors below would then yield only zeros.
    std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // Each random AND halves the expected number of men: about 32 when round % 4 is 0, 16 when it
    // is 1, and 8 otherwise.
    for (int round = 0; round < 400; ++round) {
        // Sparse and crowded boards alike.
        Bitboard occupied = round % 4 == 0 ? next() : next() & next() & (round % 4 == 1 ? ~Bitboard{0} : next());
        for (int sq = 0; sq < 64; ++sq) {
            // The occupancy may include sq itself, which must not change the result. ASSERT ends
            // the test at the first mismatch, and the printed square and occupancy are enough to
            // reproduce it.
            ASSERT_EQ(straight_attacks(sq, occupied), walk(sq, occupied, straight)) << sq << " " << occupied;
            ASSERT_EQ(diagonal_attacks(sq, occupied), walk(sq, occupied, diagonal)) << sq << " " << occupied;
        }
    }
}
