/*
 * Checks the conversion between moves and their text in both directions, and the squares a
 * castling king lands on. Squares are plain indexes with a8 = 0 and h1 = 63, so e2 is 8 * 6 + 4 =
 * 52.
 */
#include <gtest/gtest.h>

#include "board/position.h"
#include "frontend/movetext.h"

namespace {

TEST(XboardMoveText, WritesFiveCharacters) {
    struct Case {
        Move move;
        const char* text;
    };
    // The fifth character is the promotion piece in lower case, for Black as well, or a space when
    // there is none.
    const Case cases[] = {
        {{52, 36, MOVE_DOUBLE, 0}, "e2e4 "},
        {{60, 62, MOVE_CASTLE, 0}, "e1g1 "},
        {{12, 4, MOVE_PROMO_Q, 0}, "e7e8q"},
        {{12, 5, MOVE_PROMO_R, 0}, "e7f8r"},
        {{51, 59, MOVE_PROMO_B, 0}, "d2d1b"},
        {{8, 0, MOVE_PROMO_N, 0}, "a7a8n"},
        {{0, 63, MOVE_NORMAL, 0}, "a8h1 "},
    };
    for (const Case& c : cases) {
        char text[MOVE_TEXT_SIZE];
        move_text(c.move, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(XboardMoveText, ReadsSquaresOfMoveWords) {
    struct Case {
        const char* word;
        int shape, from, to;
    };
    // Files are judged apart from ranks: "e9e4" has the shape of a move with an impossible rank,
    // while "i2e4" is no move word.
    const Case cases[] = {
        {"e2e4", WORD_SQUARES, 52, 36},
        {"e7e8q", WORD_SQUARES, 12, 4},
        {"a8h1", WORD_SQUARES, 0, 63},
        {"e9e4", WORD_BAD_RANK, -1, -1},
        {"e2e0", WORD_BAD_RANK, -1, -1},
        {"i2e4", WORD_NOT_A_MOVE, -1, -1},
        {"E2E4", WORD_NOT_A_MOVE, -1, -1},
        {"e2e", WORD_NOT_A_MOVE, -1, -1},
        {"e", WORD_NOT_A_MOVE, -1, -1},
        {"", WORD_NOT_A_MOVE, -1, -1},
        {"usermove", WORD_NOT_A_MOVE, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Refused words must leave both squares at -1.
        int from = -1;
        int to = -1;
        EXPECT_EQ(squares_from_word(c.word, &from, &to), c.shape);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST(XboardMoveText, CastleTargets) {
    // The second argument is 1 for the king's side: 62 is g1, 58 is c1.
    EXPECT_EQ(castle_target(WHITE, 1), 62);
    EXPECT_EQ(castle_target(WHITE, 0), 58);
    EXPECT_EQ(castle_target(BLACK, 1), 6);
    EXPECT_EQ(castle_target(BLACK, 0), 2);
}

}  // namespace
