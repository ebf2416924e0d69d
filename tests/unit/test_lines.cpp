// The one word splitter of the protocols, the console and the ini (frontend/lines.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/lines.h"

namespace {

// Words are the runs between any white space; a blank line has none, and asking for its first
// word leaves what the caller held (xboard keeps its last command word so).
TEST(LineWords, RunsBetweenWhiteSpaceAndTheFirstWordCut) {
    struct Case { const char* what; std::string text; std::vector<std::string> words; } cases[] = {
        {"plain", "go depth 5", {"go", "depth", "5"}},
        {"blanks, tabs, CR, form feed", " \tsetboard\r8/8\f w\v-  -\n", {"setboard", "8/8", "w", "-", "-"}},
        {"blank", " \t\r\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_words(c.text), c.words) << c.what;
        char first[LINE_SIZE] = "kept";
        EXPECT_EQ(first_word(c.text.c_str(), first), c.words.empty() ? 0 : 1) << c.what;
        EXPECT_STREQ(first, c.words.empty() ? "kept" : c.words[0].c_str()) << c.what;
    }
    const std::string longest(LINE_SIZE + 10, 'w');
    char first[LINE_SIZE];
    ASSERT_EQ(first_word(("  " + longest + " next").c_str(), first), 1);
    EXPECT_EQ(std::strlen(first), static_cast<std::size_t>(LINE_SIZE - 1));
}

}  // namespace
