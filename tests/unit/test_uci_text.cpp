#include <gtest/gtest.h>

#include "board/position.h"
#include "frontend/uci.h"
#include "search/hash.h"

namespace {

TEST(UciText, ScoresInCentipawnsOrMovesToMate) {
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {
        {0, "cp 0"},
        {-37, "cp -37"},
        {MATE_BOUND, "cp 32703"},
        {MATE - 1, "mate 1"},       // mates with its next move
        {MATE - 3, "mate 2"},
        {MATE - 4, "mate 2"},       // cannot happen at the root, still whole moves
        {-(MATE - 2), "mate -1"},   // mated after one move of its own
        {-(MATE - 4), "mate -2"},
        {-MATE, "mate 0"},          // mated now
    };
    for (const Case& c : cases) EXPECT_EQ(uci_score_text(c.score), c.text) << c.score;
}

TEST(UciText, OptionValuesClampedOrRefused) {
    struct Case {
        const char* text;
        int ok;
        int value;
    };
    const Case spins[] = {
        {"16", 1, 16}, {"99999", 1, 4095}, {"-5", 1, 1}, {"+7", 1, 7}, {"99999999999999999999999", 1, 4095},
        {"", 0, 0}, {"abc", 0, 0}, {"12x", 0, 0}, {"1 2", 0, 0}, {"-", 0, 0},
    };
    for (const Case& c : spins) {
        int v = 0;
        EXPECT_EQ(uci_spin_value(c.text, 1, 4095, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const Case checks[] = {{"true", 1, 1}, {"FALSE", 1, 0}, {"True", 1, 1}, {"yes", 0, 0}, {"", 0, 0}};
    for (const Case& c : checks) {
        int v = -1;
        EXPECT_EQ(uci_check_value(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
