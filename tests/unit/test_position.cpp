/*
 * Pins the square numbering, row by row from a8 at 0 to h1 at 63.
 */
#include <gtest/gtest.h>

#include "board/position.h"

TEST(Squares, TextAndColours) {
    EXPECT_EQ(square_from_text('e', '3'), 44);
    EXPECT_EQ(square_from_text('a', '8'), 0);
    EXPECT_EQ(square_from_text('h', '1'), 63);
    EXPECT_EQ(square_color(56), 1);
    EXPECT_EQ(square_color(0), 0);
}
