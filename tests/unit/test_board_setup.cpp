// setup_position from the compact text, the resets it runs, compact_from_fen and the FEN's
// half-move clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "test_board_support.h"

using board_test::setup_compact;
using board_test::square;

namespace {

// The placement, side, castling and en-passant fields of a FEN run together without spaces, the
// two move counters left off. It serves both as input to setup_position and as the text
// compact_from_fen must produce.
const char* const INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";

// Square 0 is a8 and 63 is h1. The bits missing from an entry are the castling rights that hang on
// that square: 1 and 2 are White's king and queen side, 4 and 8 Black's. So a1 holds 13 (15 - 2),
// e1 holds 12 (15 - 1 - 2) and e8 holds 3, while 15 touches no right.
const int START_MASK[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 15, 15, 15, 12, 15, 15, 14,
};

// Never set back to zero, and the registration is not undone, so a test has to compare the count
// before and after a set-up and not rely on its absolute value.
int reset_calls = 0;
void count_reset() { ++reset_calls; }

// The material of one colour on the board, counted from its squares: pawns, or the men but pawns
// and the king.
int material_on_squares(int colour, bool pawns) {
    int sum = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        // The colour test comes first, so an empty square never reaches the value table. Comparing
        // (p == PAWN) with the flag lets one loop serve both sums: true takes pawns alone, false
        // takes the rest, and the king is left out of both.
        if (pos.color[sq] == colour && p != KING && (p == PAWN) == pawns) sum += piece_value[p];
    }
    return sum;
}

}  // namespace

TEST(BoardSetup, InitialPosition) {
    setup_compact(INITIAL);
    // Both colours have the same order from the a-file to the h-file, so one array checks squares
    // 0 to 7 and 56 to 63.
    const int back[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(pos.piece[f], back[f]);
        EXPECT_EQ(pos.color[f], BLACK);
        EXPECT_EQ(pos.piece[56 + f], back[f]);
        EXPECT_EQ(pos.color[56 + f], WHITE);
        EXPECT_EQ(pos.piece[8 + f], PAWN);
        EXPECT_EQ(pos.color[48 + f], WHITE);
        EXPECT_EQ(pos.piece[32 + f], EMPTY);
        EXPECT_EQ(pos.color[32 + f], EMPTY);
    }
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.ep, NO_SQUARE);
    EXPECT_EQ(pos.king_square[BLACK], 4);
    EXPECT_EQ(pos.king_square[WHITE], 60);
    // The rook slots run a8, h8, a1, h1: Black before White and queen side before king side. That
    // is the reverse of the castling bits, where White's king side is the lowest, so a slot number
    // cannot be used as a bit number.
    const int rooks[4] = {0, 7, 56, 63};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pos.castle_rook[i], rooks[i]);
    for (int c = BLACK; c <= WHITE; ++c) {
        const int counts[5] = {8, 2, 2, 2, 1};
        for (int p = PAWN; p < KING; ++p) EXPECT_EQ(pos.piece_count[c][p], counts[p]);
        // The totals held in pos are compared with a fresh count over the squares, so the test
        // does not depend on the actual piece values.
        EXPECT_EQ(pos.pawn_material[c], material_on_squares(c, true));
        EXPECT_EQ(pos.piece_material[c], material_on_squares(c, false));
    }
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(castle_mask[sq], START_MASK[sq]) << sq;
    EXPECT_EQ(pos.hash, position_key());
    // Distance is the larger of the file and rank gaps, not their sum: a8 to h1 is 7 and 7, giving
    // 7; d5 (27) to e4 (36) is 1 and 1, giving 1; a1 to c2 is 2 files and 1 rank, giving 2.
    EXPECT_EQ(distance[0][63], 7);
    EXPECT_EQ(distance[27][36], 1);
    EXPECT_EQ(distance[square("a1")][square("c2")], 2);
    EXPECT_TRUE(position_ok());
}

TEST(BoardSetup, PlacementWithoutSlashesReadsTheSame) {
    setup_compact(INITIAL);
    // The key must be copied out here, because the next set-up overwrites the one shared position.
    const HashKey key = pos.hash;
    setup_compact("rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNRwKQkq-");
    EXPECT_EQ(pos.hash, key);
    EXPECT_EQ(pos.castle, 15);
}

TEST(BoardSetup, SideCastlingAndEnPassantFields) {
    // The tail may stop after any field, and what is left out counts as no rights and no square.
    // Rights are read letter by letter, so "Kq" gives 1 + 8 = 9. A rank 9 or a file i names no
    // square and is dropped without upsetting the fields before it.
    struct Case {
        const char* tail;
        int side, castle, ep;
    } const cases[] = {
        {"w--", WHITE, 0, NO_SQUARE},
        {"bKQkqe3", BLACK, 15, NO_SQUARE},  // no pawn has passed over e3
        {"b-e3", BLACK, 0, NO_SQUARE},
        {"wKQkq-", WHITE, 15, NO_SQUARE},
        {"wKq", WHITE, CASTLE_WK | CASTLE_BQ, NO_SQUARE},
        {"w", WHITE, 0, NO_SQUARE},
        {"b-", BLACK, 0, NO_SQUARE},
        {"w-e9", WHITE, 0, NO_SQUARE},
        {"w-i3", WHITE, 0, NO_SQUARE},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") + c.tail;
        setup_compact(text.c_str());
        EXPECT_EQ(pos.side, c.side) << c.tail;
        EXPECT_EQ(pos.castle, c.castle) << c.tail;
        EXPECT_EQ(pos.ep, c.ep) << c.tail;
        EXPECT_EQ(pos.hash, position_key()) << c.tail;
    }
}

// The en-passant square stays only where the pawn that just moved passed over it; any other is
// dropped and the rest of the position kept.
TEST(BoardSetup, EnPassantSquareOnlyBehindAPawnThatJustMoved) {
    struct Case {
        const char* text;
        // Squares count from a8, so e3 is 5 * 8 + 4 = 44 and e6 is 2 * 8 + 4 = 20. The square
        // survives only if its rank fits the side to move, it and the pawn's start square are
        // empty, and an enemy pawn stands just in front; each dropped case breaks at least one of
        // these.
        int ep;
        const char* what;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkqe3", 44, "after e2-e4"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNRwKQkqe6", 20, "after e7-e5"},
        {"4k3/8/8/8/3pP3/8/8/4K3b-e3", 44, "a capture waits"},
        {"4k3/8/8/8/4P3/8/8/4K3w-e3", NO_SQUARE, "third rank with White to move"},
        {"4k3/8/8/4p3/8/8/8/4K3b-e6", NO_SQUARE, "sixth rank with Black to move"},
        {"4k3/8/8/8/8/8/3Pp3/7Kw-e3", NO_SQUARE, "wrong rank, a pawn on it"},
        {"4k3/8/8/8/4P3/4N3/8/4K3b-e3", NO_SQUARE, "the square occupied"},
        {"4k3/8/8/8/4P3/8/4N3/4K3b-e3", NO_SQUARE, "the start square occupied"},
        {"4k3/8/8/8/4P3/8/4P3/4K3b-e3", NO_SQUARE, "a pawn still on the start square"},
        {"4k3/8/8/8/4N3/8/8/4K3b-e3", NO_SQUARE, "a knight in front"},
        {"4k3/8/8/8/4p3/8/8/4K3b-e3", NO_SQUARE, "the mover's own pawn in front"},
        {"4k3/8/8/8/8/8/8/4K3b-e3", NO_SQUARE, "nothing in front"},
        {"4k3/8/8/8/8/8/8/4K3w-e1", NO_SQUARE, "first rank"},
        {"4k3/8/8/8/8/8/8/4K3b-a8", NO_SQUARE, "last rank"},
        {"4k3/7p/8/8/3pP3/4P3/8/1B2K3b-e3", NO_SQUARE, "a pawn on the square"},
    };
    for (const Case& c : cases) {
        setup_compact(c.text);
        EXPECT_EQ(pos.ep, c.ep) << c.what;
        EXPECT_EQ(pos.hash, position_key()) << c.what;
        // Every text in the table puts the black king on e8, so an empty e8 would mean the whole
        // position was thrown away along with the square.
        EXPECT_NE(pos.piece[square("e8")], EMPTY) << c.what << ": the rest of the position kept";
    }
}

TEST(BoardSetup, UnknownSideLetterKeepsTheSide) {
    // The first set-up puts Black on move, so that the second shows the side being carried over
    // and not a default. compact_from_fen, by contrast, refuses a FEN with such a letter.
    setup_compact("4k3/8/8/8/8/8/8/4K3b--");
    setup_compact("4k3/8/8/8/8/8/8/4K3x--");
    EXPECT_EQ(pos.side, BLACK);
}

TEST(BoardSetup, KingSquareGetsItsMaskWhateverTheRights) {
    setup_compact("8/8/8/7k/4K3/8/8/8w--");
    // The text grants no rights, yet White's king square loses bits 1 and 2 (15 - 3 = 12) and
    // Black's loses 4 and 8 (15 - 12 = 3).
    EXPECT_EQ(castle_mask[square("e4")], 12);
    EXPECT_EQ(castle_mask[square("h5")], 3);
    // With no king on e4 any more its mask must be back at 15, which shows that each set-up
    // rebuilds the masks and leaves none from the last position.
    setup_compact("8/8/8/8/8/8/8/k3K3w--");
    EXPECT_EQ(castle_mask[square("e4")], 15);
}

TEST(BoardSetup, Chess960RookSquaresInBothNotations) {
    // "OO": the rooks found on the back rank, queen-side first.
    setup_compact("rk4r1/8/8/8/8/8/8/1R1K2R1wKQ-", "fischerandom", "OO");
    EXPECT_EQ(pos.castle, 3);
    EXPECT_EQ(pos.castle_rook[ROOK_WQ], 57);
    EXPECT_EQ(pos.castle_rook[ROOK_WK], 62);
    // The masks follow the rooks to their Chess960 squares: b1 (57) drops the queen-side bit, 15 -
    // 2 = 13, g1 (62) the king-side bit, 15 - 1 = 14, and the king on d1 (59) both.
    EXPECT_EQ(castle_mask[57], 13);
    EXPECT_EQ(castle_mask[62], 14);
    EXPECT_EQ(castle_mask[59], 12);
    // "HAha": the rook files written out.
    setup_compact("rk4r1/8/8/8/8/8/8/1R1K2R1wGBga-", "fischerandom", "HAha");
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.castle_rook[ROOK_WK], 62);
    EXPECT_EQ(pos.castle_rook[ROOK_WQ], 57);
    EXPECT_EQ(pos.castle_rook[ROOK_BK], 6);
    EXPECT_EQ(pos.castle_rook[ROOK_BQ], 0);
    // "OO" takes rook files as well, as GUIs send them for Chess960.
    setup_compact("rk4r1/8/8/8/8/8/8/1R1K2R1wGBga-", "fischerandom", "OO");
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.castle_rook[ROOK_WK], 62);
    EXPECT_EQ(pos.castle_rook[ROOK_WQ], 57);
    EXPECT_EQ(pos.castle_rook[ROOK_BK], 6);
    setup_compact("rk4r1/8/8/8/3pP3/8/8/1R1K2R1bKQe3", "fischerandom", "OO");
    EXPECT_EQ(pos.castle, CASTLE_WK | CASTLE_WQ);
    EXPECT_EQ(pos.ep, 44);
    // A letter on the king's own file does nothing.
    setup_compact("rk4r1/8/8/8/8/8/8/1R1K2R1wD-", "fischerandom", "HAha");
    EXPECT_EQ(pos.castle, 0);
    // The variant is shared state and these tests have no fixture to restore it. The checks above
    // are EXPECTs, which carry on after a failure, so this line is still reached.
    board_test::set_variant("normal");
}

TEST(BoardSetup, FileLetterFollowedByDigitStartsEnPassant) {
    // Under this notation "e" could be a rook file for Black. The digit after it marks it as the
    // start of the en-passant square, so Black gains no right and e3 is read even without a "-"
    // between the fields.
    setup_compact("rk4r1/8/8/8/3pP3/8/8/1R1K2R1bGBe3", "fischerandom", "HAha");
    EXPECT_EQ(pos.castle, CASTLE_WK | CASTLE_WQ);
    EXPECT_EQ(pos.ep, 44);
    setup_compact("rk4r1/8/8/8/3pP3/8/8/1R1K2R1b-e3", "fischerandom", "HAha");
    EXPECT_EQ(pos.castle, 0);
    EXPECT_EQ(pos.ep, 44);
    board_test::set_variant("normal");
}

TEST(BoardSetup, UnknownNotationKeepsTheRights) {
    setup_compact(INITIAL);
    // The 15 comes from the set-up before: this board has no rooks at all, and the rights still
    // stay as they were. The en-passant square is read all the same.
    setup_compact("4k3/8/8/8/4P3/8/8/4K3be3", "fischerandom", "XFEN");
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.ep, 44);
    board_test::set_variant("normal");
}

TEST(BoardSetup, ResetsHistoryCountersAndRunsRegisteredResets) {
    register_setup_reset(count_reset);
    register_setup_reset(count_reset);  // once only
    register_setup_reset(nullptr);
    setup_compact(INITIAL);
    // A knight move that takes nothing leaves history and a half-move count behind, so the zeros
    // checked below are the work of the set-up.
    ASSERT_EQ(make_move(square("g1"), square("f3"), MOVE_NORMAL, 0), 1);
    pos.ply = 7;
    // Read after the earlier set-up has run its own resets, so the difference belongs to the
    // single call below. It is 1 and not 2, since the repeated registration was ignored.
    const int before = reset_calls;
    board_test::ensure_keys();
    setup_position(INITIAL);
    EXPECT_EQ(reset_calls, before + 1);
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.ply, 7);  // not the set-up's
    // The ply is put back by hand because the set-up leaves it alone and later tests share the
    // same position.
    pos.ply = 0;
}

// Broken texts: accepted as written, never read past their end, the board stays whole.
TEST(BoardSetup, BrokenTextsLeaveAWholeBoard) {
    const char* const texts[] = {
        "",
        "r",
        "rnbqkbnr/pppp",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwK",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw-e",
        "99999999999",
        "8/8/8/8/8/8/8/8/8/8/8/8w--",
        "xyzXYZ/ppp/w--",
        "PPPPPPPP/8/8/8/8/8/8/pppppppp w - - 0 1",
        "k7/8/8/8/8/8/8/7Kw-a1",
        "k7/8/8/8/8/8/8/7Kb-h8",
        "7k/8/8/8/8/8/8/K7wKQkq-",
        "????????????????????????????????????????????????????",
    };
    for (const char* text : texts) {
        setup_compact(text);
        EXPECT_TRUE(position_ok()) << "'" << text << "'";
        // Generation and every move on the hand-made board must keep it whole too.
        Move list[MAX_MOVES];
        const int n = generate_moves(list);
        for (int i = 0; i < n; ++i) {
            // A zero return means the move was refused and the board is already as before, so
            // take_back may follow only a move that was made. Undoing each one also keeps the rest
            // of the list valid for the board.
            if (make_move(list[i].from, list[i].to, list[i].type, list[i].score)) {
                EXPECT_TRUE(position_ok()) << text;
                take_back();
            }
        }
        generate_captures(list);
        EXPECT_TRUE(position_ok()) << text;
    }
    // The same texts go through again so that the reader of rook-file letters meets the broken
    // tails too.
    for (const char* text : texts) {
        setup_compact(text, "fischerandom", "HAha");
        EXPECT_TRUE(position_ok()) << text;
    }
    board_test::set_variant("normal");
}

TEST(BoardSetup, NullTextIsAnEmptyBoard) {
    board_test::ensure_keys();
    setup_position(nullptr);
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(pos.color[sq], EMPTY);
    EXPECT_EQ(pos.king_square[WHITE], NO_SQUARE);
}

TEST(BoardSetup, CompactFromOrdinaryFen) {
    // file_letters tells the caller that the rights were written as rook files, which need the
    // "HAha" reading. In the mixed case "KBkq" the king is on e1, so K becomes the outermost rook
    // to its right, H, B stays, and k and q become h and a: "HBha".
    struct Case {
        const char* fen;
        const char* compact;  // nullptr: unusable
        int file_letters;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", INITIAL, 0},
        {"  rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkqe3", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3w--", 0},
        {"4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3b--", 0},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1wGBgb-", 1},
        // Standard letters beside file letters name the outermost rooks.
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkq -", "rr2k2r/8/8/8/8/8/8/RR2K2RwHBha-", 1},
        // Standard letters on a Chess960 set-up (king off e1/e8) become rook files.
        {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", "rk5r/8/8/8/8/8/8/RK5RwHAha-", 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 5 20", "r3k2r/8/8/8/8/8/8/R3K2RwKq-", 0},
        {"", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", nullptr, 0},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -", nullptr, 0},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkz -", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9", nullptr, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", nullptr, 0},
    };
    for (const auto& c : cases) {
        char out[128];
        // Starting from -1 shows that the flag is written on failure as well, where it must be 0.
        int letters = -1;
        const int ok = compact_from_fen(c.fen, out, sizeof out, &letters);
        if (c.compact) {
            EXPECT_EQ(ok, 1) << c.fen;
            EXPECT_STREQ(out, c.compact) << c.fen;
            EXPECT_EQ(letters, c.file_letters) << c.fen;
        } else {
            EXPECT_EQ(ok, 0) << c.fen;
            EXPECT_EQ(letters, 0) << c.fen;
        }
    }
    char small[10];
    int letters = 0;
    // The FEN itself is good, but its compact form takes 22 characters and a terminator, so a
    // buffer of 10 must be refused and not filled with a cut-off text.
    EXPECT_EQ(compact_from_fen("4k3/8/8/8/8/8/8/4K3 w - -", small, sizeof small, &letters), 0);
    EXPECT_EQ(compact_from_fen(nullptr, small, sizeof small, &letters), 0);
    EXPECT_EQ(compact_from_fen("4k3/8/8/8/8/8/8/4K3 w - -", nullptr, 0, nullptr), 0);
}

TEST(BoardSetup, HalfmoveClockOfFen) {
    // The clock is the fifth field. The cap applies to the value and not to the number of digits,
    // so a long run of zeros before a 7 still gives 7. One stray character voids the whole field:
    // "12x" is 0, not 12.
    struct Case {
        const char* fen;
        int clock;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", 99},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", 100},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 101", 101},
        {"  4k3/8/8/8/8/8/8/R3K3\tw\t-\t-\t42\r\n", 42},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 1000 1", FEN_HALFMOVE_MAX},
        // Past every int: held at the cap, with no overflow on the way.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 99999999999999999999999 1", FEN_HALFMOVE_MAX},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0000000000000000000000007 1", 7},
        // No count, or none that is a plain decimal number: none played.
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - -1 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - +5 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - x 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 12x 1", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(halfmove_clock_of_fen(c.fen), c.clock) << c.fen;
    EXPECT_EQ(halfmove_clock_of_fen(nullptr), 0);
}

// Edit mode's board as set-up text: castling rights only for a king and rook on their start
// squares (Chess960: the outermost rooks beside the king, as rook files); the side kept.
TEST(BoardSetup, CompactFromBoardGivesCastlingByTheMenOnTheirSquares) {
    // The rows are 64 characters from a8 to h1 without slashes, "1" for each empty square, and the
    // output keeps those single ones instead of adding them up. In the Chess960 case White's king
    // on c1 has rooks on b1 and d1, giving "DB"; Black's on c8 has b8, e8 and g8, and the
    // outermost pair gives "gb".
    struct Case { const char* what; const char* rows; int side; bool chess960; const char* compact; } cases[] = {
        {"start position", "rnbqkbnrpppppppp11111111111111111111111111111111PPPPPPPPRNBQKBNR", WHITE, false,
         "rnbqkbnr/pppppppp/11111111/11111111/11111111/11111111/PPPPPPPP/RNBQKBNRwKQkq-"},
        {"a king off its square, a rook gone", "1111k11r111111111111111111111111111111111111111111111111111K111R", BLACK,
         false, "1111k11r/11111111/11111111/11111111/11111111/11111111/11111111/111K111Rbk-"},
        {"a king without rooks", "1111111111111111111111111111k1111111111111111111111111111111K111", WHITE,
         false, "11111111/11111111/11111111/1111k111/11111111/11111111/11111111/1111K111w--"},
        {"Chess960: the outer rooks", "1rk1r1r11111111111111111111111111111111111111111111111111RKR1111", WHITE, true,
         "1rk1r1r1/11111111/11111111/11111111/11111111/11111111/11111111/1RKR1111wDBgb-"},
    };
    for (const Case& c : cases) {
        // compact_from_board is given no length, so a miscounted row in the table has to stop the
        // test before the call.
        ASSERT_EQ(std::strlen(c.rows), 64u) << c.what;
        // No size is passed for the output either, so the buffer must have the full
        // COMPACT_BOARD_SIZE. The start position alone needs 64 squares, 7 slashes, the side, 4
        // rights, a "-" and the terminator: 78 bytes.
        char out[COMPACT_BOARD_SIZE];
        compact_from_board(c.rows, c.side, c.chess960, out);
        EXPECT_STREQ(out, c.compact) << c.what;
    }
}
