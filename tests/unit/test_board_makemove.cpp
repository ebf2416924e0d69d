// make_move and take_back: castling in both variants, counters, rights, promotions, refusals.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "test_board_support.h"

using board_test::setup_fen;
using board_test::square;

namespace {

// Makes a move given by its squares and type.
int play(const char* from, const char* to, int type) {
    // The last argument is the move's score, which has no part in legality, so 0 does. The result
    // is make_move's own: nonzero when the move stands on the board and has to be taken back, 0
    // when it was refused.
    return make_move(square(from), square(to), type, 0);
}

// Checks the piece and colour arrays together, since a move has to update both. A vacated square
// must read EMPTY in each, which is why callers pass EMPTY twice.
void expect_piece(const char* sq, int piece, int colour) {
    EXPECT_EQ(pos.piece[square(sq)], piece) << sq;
    EXPECT_EQ(pos.color[square(sq)], colour) << sq;
}

}  // namespace

// The attack cases turn on which squares the king crosses. A rook on f4 attacks f1, which the king
// passes on its way to g1, so castling is refused. A rook on b4 attacks only b1, which the rook
// alone crosses, so long castling stands.
TEST(BoardMakeMove, StandardCastlingRefusals) {
    struct Case {
        const char* what;
        const char* fen;
        const char* from;
        const char* to;
        int legal;
    } const cases[] = {
        {"short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 1},
        {"long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 1},
        {"black short", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "g8", 1},
        {"black long", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", 1},
        {"out of check", "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0},
        {"through f1 attacked", "r3k2r/8/8/8/5r2/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0},
        {"into check on g1", "r3k2r/8/8/8/6r1/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0},
        {"b1 may be attacked", "r3k2r/8/8/8/1r6/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 1},
        {"d1 attacked", "r3k2r/8/8/8/3r4/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 0},
        {"piece on b1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1", "c1", 0},
        {"piece on g1", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "e1", "g1", 0},
        {"rook missing from h1", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "e1", "g1", 0},
        {"enemy rook on h1", "r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", "e1", "g1", 0},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        // Taken before the attempt, so one comparison at the end of the loop serves both outcomes:
        // a refused move must have changed nothing, and an accepted one must be undone completely.
        const auto before = board_test::snapshot();
        const int legal = play(c.from, c.to, MOVE_CASTLE);
        EXPECT_EQ(legal, c.legal) << c.what;
        if (legal) {
            // The key that make_move leaves must equal the one position_key gives for the new
            // board. It is checked before take_back, which would hide a wrong update.
            EXPECT_EQ(pos.hash, position_key()) << c.what;
            take_back();
        }
        EXPECT_TRUE(board_test::same_position(before)) << c.what;
    }
}

TEST(BoardMakeMove, StandardCastlingNeedsTheKingOnE1) {
    // The set-up text grants all four rights although the king stands on d1, with rooks on a1 and
    // h1. The rights alone must therefore not be enough for castling in standard chess.
    board_test::setup_compact("r3k2r/8/8/8/8/8/8/R2K3RwKQkq-");
    const auto before = board_test::snapshot();
    EXPECT_EQ(play("d1", "g1", MOVE_CASTLE), 0);
    EXPECT_EQ(play("d1", "c1", MOVE_CASTLE), 0);
    EXPECT_TRUE(board_test::same_position(before));
}

TEST(BoardMakeMove, CountersEnPassantAndRights) {
    setup_fen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    // A start value other than 0 tells counting from resetting: castling must give 6, while a
    // counter cleared by mistake would read 0.
    pos.fifty = 5;
    ASSERT_EQ(play("e1", "g1", MOVE_CASTLE), 1);
    EXPECT_EQ(pos.fifty, 6);
    // Castling uses up both of White's rights, the long one included, and leaves Black's alone.
    EXPECT_EQ(pos.castle, CASTLE_BK | CASTLE_BQ);
    expect_piece("g1", KING, WHITE);
    expect_piece("f1", ROOK, WHITE);
    expect_piece("h1", EMPTY, EMPTY);
    ASSERT_EQ(play("b7", "b5", MOVE_DOUBLE), 1);
    EXPECT_EQ(pos.fifty, 0);
    // The en-passant square is the one the pawn skipped. It is set even though no white pawn
    // stands beside b5 to capture there.
    EXPECT_EQ(pos.ep, square("b6"));
    ASSERT_EQ(play("a2", "a3", MOVE_NORMAL), 1);
    // The chance lasts for one move: a quiet reply clears the square, and its part of the key must
    // go with it, as the next check shows.
    EXPECT_EQ(pos.ep, NO_SQUARE);
    EXPECT_EQ(pos.hash, position_key());

    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_EQ(play("e2", "e4", MOVE_DOUBLE), 1);
    // Written as a number to pin the square numbering: counted row by row from a8 = 0, e3 is five
    // full rows and file 4, so 5 * 8 + 4 = 44.
    EXPECT_EQ(pos.ep, 44);
    ASSERT_EQ(play("g8", "f6", MOVE_NORMAL), 1);
    EXPECT_EQ(pos.fifty, 1);

    // Rights through the masks: a rook leaving h1, a capture on a8, a king move.
    setup_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_EQ(play("h1", "h2", MOVE_NORMAL), 1);
    // Only the right tied to h1 goes. The take back that follows must bring it back, or the next
    // expectation would miss CASTLE_WK.
    EXPECT_EQ(pos.castle, CASTLE_WQ | CASTLE_BK | CASTLE_BQ);
    take_back();
    ASSERT_EQ(play("a1", "a8", MOVE_NORMAL), 1);
    // One move costs a right on each side: leaving a1 drops White's long castling, and capturing
    // on a8 drops Black's.
    EXPECT_EQ(pos.castle, CASTLE_WK | CASTLE_BK);
    EXPECT_EQ(pos.fifty, 0);
    take_back();
    ASSERT_EQ(play("e1", "d1", MOVE_NORMAL), 1);
    EXPECT_EQ(pos.castle, CASTLE_BK | CASTLE_BQ);
    EXPECT_EQ(pos.king_square[WHITE], square("d1"));
    take_back();
    EXPECT_EQ(pos.king_square[WHITE], square("e1"));
    // 15 is the four right bits together, White's two (3) and Black's two (12), so the undone king
    // move has returned what it took.
    EXPECT_EQ(pos.castle, 15);
}

TEST(BoardMakeMove, EnPassantCapture) {
    setup_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    // The FEN starts the counter at 0, where a missing reset would be hard to tell. From 9, the
    // capture has to bring it down to 0.
    pos.fifty = 9;
    const auto before = board_test::snapshot();
    ASSERT_EQ(play("e5", "d6", MOVE_EP), 1);
    // The captured pawn stands on d5, beside the start square and not on the target d6, so it must
    // be removed from there.
    expect_piece("d5", EMPTY, EMPTY);
    expect_piece("d6", PAWN, WHITE);
    // The board, the piece counts and the material sums are kept separately, so the captured pawn
    // must leave each of them.
    EXPECT_EQ(pos.piece_count[BLACK][PAWN], 0);
    EXPECT_EQ(pos.pawn_material[BLACK], 0);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.hash, position_key());
    take_back();
    EXPECT_TRUE(board_test::same_position(before));
}

TEST(BoardMakeMove, PromotionWithCapture) {
    setup_fen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    const auto before = board_test::snapshot();
    const int types[4] = {MOVE_PROMO_Q, MOVE_PROMO_R, MOVE_PROMO_B, MOVE_PROMO_N};
    const int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    // The four promotions start from the same position, so each pass depends on the take back of
    // the one before having restored the pawn on a7 and the rook on b8.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(play("a7", "b8", types[i]), 1);
        expect_piece("b8", pieces[i], WHITE);
        EXPECT_EQ(pos.piece_count[BLACK][ROOK], 0);
        EXPECT_EQ(pos.piece_count[WHITE][PAWN], 0);
        EXPECT_EQ(pos.piece_count[WHITE][pieces[i]], 1);
        // The new piece is White's only man besides the king, so the sum must equal its value
        // exactly: the king adds nothing and the pawn no longer counts.
        EXPECT_EQ(pos.piece_material[WHITE], piece_value[pieces[i]]);
        EXPECT_EQ(pos.hash, position_key());
        take_back();
        EXPECT_TRUE(board_test::same_position(before));
        expect_piece("a7", PAWN, WHITE);
    }
}

// The en-passant case needs a test of its own kind: on the fourth rank stand the king on a4, pawns
// on d4 and e4 and the queen on h4. Capturing on d3 takes both pawns off that rank at once, so the
// king is exposed although neither pawn was pinned alone.
TEST(BoardMakeMove, MovesLeavingTheKingAttackedAreRefused) {
    struct Case {
        const char* what;
        const char* fen;
        const char* from;
        const char* to;
        int type;
    } const cases[] = {
        {"pinned knight", "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "d2", "f3", MOVE_NORMAL},
        {"king next to the king", "8/8/8/3k4/8/4K3/8/8 w - - 0 1", "e3", "e4", MOVE_NORMAL},
        {"en passant opening a rank", "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", "e4", "d3", MOVE_EP},
        {"ignoring a check", "4k3/8/8/8/8/8/4r3/K7 w - - 0 1", "a1", "a2", MOVE_NORMAL},
        {"pawn pinned on a file", "4r1k1/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "d3", MOVE_NORMAL},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        const auto before = board_test::snapshot();
        EXPECT_EQ(play(c.from, c.to, c.type), 0) << c.what;
        // Whether the king is left attacked depends on the board after the move, so a refusal must
        // leave no trace of having tried it.
        EXPECT_TRUE(board_test::same_position(before)) << c.what;
    }
}

// make_move and count_legal refuse the same moves by one rule (make_move_knowing_check and
// legal_knowing_check take only generated moves: KnowingCheckAnswersAsMakeMove).
TEST(BoardMakeMove, MovesNoGeneratorMakesAreRefused) {
    setup_fen("4k3/8/8/8/8/8/4N3/4K2r w - - 0 1");
    const auto before = board_test::snapshot();
    // Squares are plain numbers here, not names as in the other tables, so that values off the
    // board such as -1 and 70 can be passed.
    struct Case {
        int from, to, type;
        const char* what;
    } const cases[] = {
        {square("d4"), square("d5"), MOVE_NORMAL, "empty start square"},
        {square("h1"), square("h2"), MOVE_NORMAL, "the other side's piece"},
        {square("e2"), square("e1"), MOVE_NORMAL, "own piece on the target"},
        {square("e2"), square("e8"), MOVE_PROMO_Q, "promotion of a knight"},
        {square("e1"), square("d1"), MOVE_PROMO_N, "promotion of a king"},
        {square("e2"), square("d3"), MOVE_EP, "no pawn to take"},
        {square("e1"), square("e3"), MOVE_CASTLE, "no castling target"},
        {-1, 70, MOVE_NORMAL, "off the board"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_move(c.from, c.to, c.type, 0), 0) << c.what;
        EXPECT_TRUE(board_test::same_position(before)) << c.what;
        // The rook on h1 does check the king, but these moves must be refused whichever value the
        // caller passes for the check flag.
        for (int checked = 0; checked < 2; ++checked) {
            // A list of one move makes the count a yes or no: 0 means refused.
            const Move m{c.from, c.to, c.type, 0};
            EXPECT_EQ(count_legal(&m, 1, checked), 0) << c.what;
        }
    }
    // A king can be taken only in a hand-made position; that is refused too.
    setup_fen("4k3/8/8/8/8/8/4r3/4K3 b - - 0 1");
    EXPECT_EQ(play("e2", "e1", MOVE_NORMAL), 0);
}

// The null move hands the move over and clears the en-passant square; its undo restores all.
TEST(BoardMakeMove, NullMoveAndItsUndo) {
    setup_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const auto before = board_test::snapshot();
    make_null_move();
    // Besides the side, the null move takes a history record and advances the fifty counter by
    // one, just as a quiet move does. The key must lose the d6 en-passant part as well as change
    // sides.
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.ep, NO_SQUARE);
    EXPECT_EQ(pos.hply, 1);
    EXPECT_EQ(pos.fifty, 1);
    EXPECT_EQ(pos.hash, position_key());
    EXPECT_TRUE(position_ok());
    undo_null_move();
    EXPECT_TRUE(board_test::same_position(before));
}

TEST(BoardMakeMove, TakeBackWithoutHistoryDoesNothing) {
    setup_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const auto before = board_test::snapshot();
    // With no history record after the set-up, there is nothing to restore from, and reading one
    // would go below the start of the history.
    take_back();
    EXPECT_TRUE(board_test::same_position(before));
}

// A front end may hand the move to the other side after a move (xboard's "white" and "black"):
// the take back still restores exactly the position before the move, whoever is to move now.
TEST(BoardMakeMove, TakeBackAfterTheSideToMoveChangedRestoresThePosition) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int type;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2", "e4", MOVE_DOUBLE},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "g8", "f6", MOVE_NORMAL},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", MOVE_CASTLE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", MOVE_CASTLE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", MOVE_EP},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "b8", MOVE_PROMO_N},
        {"4k3/8/8/8/8/8/5r2/4K3 w - - 0 1", "e1", "f2", MOVE_NORMAL},
    };
    for (const Case& c : cases) {
        setup_fen(c.fen);
        const auto before = board_test::snapshot();
        // Remembered before the move, because make_move passes the turn to the other side.
        const int mover = pos.side;
        ASSERT_TRUE(play(c.from, c.to, c.type)) << c.fen;
        // The side to move handed back to the mover, the key kept in step, as the front end does.
        pos.hash ^= zobrist_side[pos.side] ^ zobrist_side[mover];
        // Changed only after the key, whose update needs the old pos.side to remove the right
        // part.
        pos.side = mover;
        // The order matters: pos.ep is the index of the part to remove, so the key is updated
        // before the square is cleared. After e2-e4 this takes out the part for e3.
        if (pos.ep != NO_SQUARE) pos.hash ^= zobrist_ep[pos.ep];
        pos.ep = NO_SQUARE;
        // pos.side now names the mover itself. An undo that took the mover to be the opposite of
        // the side to move would put back the wrong side's piece.
        take_back();
        EXPECT_TRUE(board_test::same_position(before)) << c.fen;
        EXPECT_TRUE(position_ok()) << c.fen;
        EXPECT_EQ(pos.hply, 0) << c.fen;
    }
}

TEST(BoardMakeMove, HistoryNeverFillsUp) {
    setup_fen("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
    // Four knight moves bring back the starting position, so the cycle can go on for ever with
    // legal moves, and only the history limit can end it.
    const char* const shuffle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    int made = 0;
    // Runs past the limit on purpose: were moves never refused, made would come out too high
    // instead of the loop ending at the expected count by itself.
    for (int i = 0; i < MAX_HISTORY + 10; ++i) {
        if (!play(shuffle[i % 4][0], shuffle[i % 4][1], MOVE_NORMAL)) break;
        ++made;
    }
    // One record stays free for the search's null move.
    EXPECT_EQ(made, MAX_HISTORY - 1);
    EXPECT_EQ(pos.hply, MAX_HISTORY - 1);
    EXPECT_EQ(pos.hash, position_key());
    while (pos.hply > 0) take_back();
    pos.ply = 0;
    EXPECT_EQ(pos.hash, position_key());
}

TEST(BoardMakeMove, Chess960Castling) {
    // The move's target is where the king ends, never the rook's square as such. So king and
    // target may be the same square (g1 to g1), or the target may hold the own rook (d1 to c1 with
    // the rook on c1). The usual refusal of an own piece on the target cannot apply to castling.
    struct Case {
        const char* what;
        const char* fen;
        const char* from;
        const char* to;
        // For a refused case, king and rook give the squares where they started, so the same
        // checks below serve both outcomes.
        const char* king;  // where the king ends
        const char* rook;  // where the rook ends
        const char* empty; // a square left empty, or nullptr
        int legal;
    } const cases[] = {
        {"king f1, rook h1 goes to f1", "4k3/8/8/8/8/8/8/5K1R w H - 0 1", "f1", "g1", "g1", "f1", "h1", 1},
        {"king b1, rook c1 king-side", "4k3/8/8/8/8/8/8/1KR5 w C - 0 1", "b1", "g1", "g1", "f1", "b1", 1},
        {"rook g1 on the king's target", "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1", "g1", "g1", "f1", "e1", 1},
        {"king already on g1", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1", "g1", "g1", "f1", "h1", 1},
        {"king already on g1, f1 taken", "4k3/8/8/8/8/8/8/5NKR w H - 0 1", "g1", "g1", "g1", "h1", nullptr, 0},
        {"king d1 and rook c1 swap", "4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1", "c1", "c1", "d1", nullptr, 1},
        {"king b1, rook a1 long", "4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1", "c1", "c1", "d1", "a1", 1},
        {"king b1, d1 occupied", "4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", "b1", "c1", "b1", "a1", nullptr, 0},
        {"king c1 stays, rook a1", "4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1", "c1", "c1", "d1", "a1", 1},
        {"king c1, b1 occupied", "4k3/8/8/8/8/8/8/RNK5 w A - 0 1", "c1", "c1", "c1", "a1", nullptr, 0},
        {"king f1 long, path attacked", "3rk3/8/8/8/8/8/8/R4K2 w A - 0 1", "f1", "c1", "f1", "a1", nullptr, 0},
        {"king f1 long, b1 attacked only", "1r2k3/8/8/8/8/8/8/R4K2 w A - 0 1", "f1", "c1", "c1", "d1", "a1", 1},
        {"black king-side, rook g8", "4k1r1/8/8/8/8/8/8/4K3 b g - 0 1", "e8", "g8", "g8", "f8", "e8", 1},
        {"piece between king and rook", "4k3/8/8/8/8/8/8/4KB1R w H - 0 1", "e1", "g1", "e1", "h1", nullptr, 0},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        const auto before = board_test::snapshot();
        const int legal = play(c.from, c.to, MOVE_CASTLE);
        EXPECT_EQ(legal, c.legal) << c.what;
        // The cases castle on rank 1 or rank 8 only, so the rank digit of the start square tells
        // the colour.
        const int colour = c.from[1] == '1' ? WHITE : BLACK;
        expect_piece(c.king, KING, colour);
        EXPECT_EQ(pos.piece[square(c.rook)], ROOK) << c.what;
        if (c.empty) expect_piece(c.empty, EMPTY, EMPTY);
        EXPECT_EQ(pos.hash, position_key()) << c.what;
        if (legal) {
            // 3 masks White's two rights and 12 Black's; castling must clear both of the mover's,
            // even when only one was set.
            EXPECT_EQ(pos.castle & (colour == WHITE ? 3 : 12), 0) << c.what;
            take_back();
        }
        EXPECT_TRUE(board_test::same_position(before)) << c.what;
    }
    // The variant outlasts a single test, so standard rules are put back for those that follow.
    board_test::set_variant("normal");
}

TEST(BoardMakeMove, NoCastlingInOtherVariants) {
    setup_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "nocastle");
    // The FEN still grants the rights and the path is clear; it is the variant alone that refuses
    // the move.
    EXPECT_EQ(play("e1", "g1", MOVE_CASTLE), 0);
    // A right whose rook is not on its square in standard chess makes no move.
    board_test::set_variant("normal");
    // The right now points at g1, which is empty, while the rook stands on h1. The same castling
    // is legal with the record intact, so the mismatch is what gets it refused.
    pos.castle_rook[ROOK_WK] = square("g1");
    EXPECT_EQ(play("e1", "g1", MOVE_CASTLE), 0);
    setup_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
}

// The legality shortcuts and move_gives_check answer as making the move would.
TEST(BoardMakeMove, KnowingCheckAnswersAsMakeMove) {
    // Chosen to reach the paths where a shortcut could differ from making the move: castling,
    // pins, a double check by the rook on e8 and the knight on d3, and an en-passant capture that
    // opens a rank.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
        "4k3/8/8/1B6/8/8/4N3/4R1K1 w - - 0 1",  // discovered and direct checks
        "4k3/8/8/8/1b6/8/8/2R1K1N1 w - - 0 1",  // check to block or evade
        "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1",      // hand-made: the king can be taken
    };
    for (const char* fen : fens) {
        setup_fen(fen);
        Move list[MAX_MOVES];
        const int n = generate_moves(list);
        const int checked = in_check(pos.side);
        // Worked out once for the whole list, like the check flag. Both stay valid only because
        // each move made in the loop is taken back before the next.
        const Bitboard evasions = evasion_targets(pos.king_square[pos.side], pos.side);
        for (int i = 0; i < n; ++i) {
            const Move& m = list[i];
            // The plain make_move gives the reference answer. Its move is undone at once, as the
            // shortcuts below must see the position before the move.
            const int expected = make_move(m.from, m.to, m.type, m.score);
            if (expected) take_back();
            // In check, a move passed over as no evasion is one that make_move refuses.
            if (checked && !may_evade(m, evasions)) {
                // This holds in one direction only: a move that may_evade lets through can still
                // be illegal, and the comparison below covers that.
                EXPECT_EQ(expected, 0) << fen << " " << i;
            }
            EXPECT_EQ(legal_knowing_check(m.from, m.to, m.type, checked), expected) << fen << " " << i;
            const bool ordinary = m.type == MOVE_NORMAL || m.type == MOVE_DOUBLE;
            // Asked before the move is made. The function gets two squares and no type, so
            // castling, en passant and promotions, which change more than those squares show, are
            // left out.
            const bool check_foreseen = ordinary && move_gives_check(m.from, m.to);
            const int known = make_move_knowing_check(m.from, m.to, m.type, m.score, checked);
            EXPECT_EQ(known, expected) << fen << " " << i;
            // An ordinary move's check is foreseen as in_check answers once it is made.
            if (known && ordinary) {
                // The turn has passed by now, so pos.side is the opponent, and in_check tells
                // whether the move just made gives check.
                EXPECT_EQ(check_foreseen, in_check(pos.side) != 0) << fen << " " << i;
            }
            // Only an accepted move may be taken back, since a refused one has left the board as
            // it was and added no record.
            if (known) take_back();
        }
    }
}
