// The seeded key generator and the position key.
#include <gtest/gtest.h>

#include "board/makemove.h"
#include "board/zobrist.h"
#include "test_board_support.h"

TEST(BoardZobrist, GeneratorStartsFromTheSeedWords) {
    // Two 32-bit draws make one random64, the first of them as the high word: 60494271 * 2^32 +
    // 1217451684 = 259820916757812900, the value expected below. The restart in between lets
    // random64 begin from the same first draw.
    restart_random32();
    EXPECT_EQ(random32(), 60494271u);
    EXPECT_EQ(random32(), 1217451684u);
    restart_random32();
    EXPECT_EQ(random64(), 259820916757812900ull);
    // The generator is shared state, so the refill leaves it and the tables as any other fill
    // does, not two draws past the seed.
    fill_zobrist_tables();
}

TEST(BoardZobrist, TablesDrawnInTheFixedOrder) {
    fill_zobrist_tables();
    // This is the value of the first random64 after a restart, so the fill restarts the generator
    // itself and draws this entry first.
    EXPECT_EQ(zobrist_piece[BLACK][PAWN][0], 259820916757812900ull);
    EXPECT_EQ(zobrist_side[WHITE], 10759300288058172264ull);
    EXPECT_EQ(zobrist_side[BLACK], 8778982541571840695ull);
    // A second fill gives the same keys.
    const HashKey last = zobrist_castle[15];
    fill_zobrist_tables();
    EXPECT_EQ(zobrist_castle[15], last);
    EXPECT_EQ(zobrist_piece[BLACK][PAWN][0], 259820916757812900ull);
}

TEST(BoardZobrist, KeyCoversSideRightsAndEnPassant) {
    // One placement with five different tails of side, castling rights and en-passant square, so a
    // difference between two keys cannot come from the pieces.
    const char* const variants[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkqe3",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkq-",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRwKQkq-",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQk-",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRb--",
    };
    HashKey keys[5];
    for (int i = 0; i < 5; ++i) {
        board_test::setup_compact(variants[i]);
        keys[i] = pos.hash;
        EXPECT_EQ(pos.hash, position_key());
    }
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
}

TEST(BoardZobrist, DoubleAdvanceSetsEnPassantKeyEvenWithoutCapture) {
    board_test::setup_compact("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    const HashKey before = pos.hash;
    ASSERT_EQ(make_move(board_test::square("e2"), board_test::square("e4"), MOVE_DOUBLE, 0), 1);
    EXPECT_EQ(pos.ep, 44);
    EXPECT_EQ(pos.hash, position_key());
    // The same placement reached with no en-passant square has another key.
    const HashKey with_ep = pos.hash;
    board_test::setup_compact("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkq-");
    EXPECT_NE(pos.hash, with_ep);
    // Squares count from a8 = 0, so 44 is e3, the square the pawn passed over. The position set up
    // without it lacks just that one key, and a single exclusive-or puts it in.
    EXPECT_EQ(pos.hash ^ zobrist_ep[44], with_ep);
    board_test::setup_compact("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    EXPECT_EQ(pos.hash, before);
}

// The pawn key sees the pawns and nothing else: equal for the same pawns whatever the pieces,
// side and rights; different once a pawn stands elsewhere; kept by make and take back.
TEST(BoardZobrist, PawnKeyCoversThePawnsOnly) {
    board_test::setup_compact("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkqe3");
    const HashKey start = pos.pawn_key;
    board_test::setup_compact("4k3/pppppppp/8/8/4P3/8/PPPP1PPP/4K3w--");
    EXPECT_EQ(pos.pawn_key, start);
    ASSERT_EQ(make_move(square_from_text('e', '1'), square_from_text('d', '1'), MOVE_NORMAL, 0), 1);
    EXPECT_EQ(pos.pawn_key, start);
    ASSERT_EQ(make_move(square_from_text('d', '7'), square_from_text('d', '5'), MOVE_DOUBLE, 0), 1);
    EXPECT_NE(pos.pawn_key, start);
    EXPECT_TRUE(position_ok());
    // Undone in reverse order: first d7d5, which changed the pawn key, then the king move, which
    // did not.
    take_back();
    take_back();
    EXPECT_EQ(pos.pawn_key, start);
    board_test::setup_compact("4k3/pppppppp/8/8/3P4/8/PPPP1PPP/4K3w--");
    EXPECT_NE(pos.pawn_key, start);
}
