/*
 * Writes small opening books and random-number files into a temporary folder, loads them, and
 * checks the status line, the moves offered, the weighted choice between them and the move the
 * probe plays. Most tests run the same path: book_of turns lines of play into bytes, load writes
 * the files and calls load_book, and candidates places a position and lists what the tree holds
 * for it. The loaded book, book_loaded, book_misses, the settings and pos are globals shared by
 * the tests, so a test that loads more than once calls free_book between loads. Tests that need
 * legal moves start the test engine first and use setup_position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/config.h"
#include "board/fen.h"
#include "board/position.h"
#include "book/book.h"
#include "book/rebel.h"
#include "test_book_position.h"
#include "test_start.h"
#include "tools/bookmaker/book_writer.h"

#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The example tree: 1.e4 e5, 1.e4 c5, 1.d4 d5, every move playable.
const Bytes EXAMPLE_TREE = {0x0C, 0x5C, 0xB4, 0x64, 0xF2, 0x62, 0x4B, 0x5B, 0xF3, 0x63, 0xFF, 0xFF};

// Each string is one line of play. A trailing '-' on a move marks it as path only: the walk passes
// through it but does not offer it. A writer failure is recorded with its error text, and the
// bytes are returned all the same.
Bytes book_of(const std::vector<std::string>& lines) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(bookmaker::book_bytes(lines, &bytes, &error)) << error;
    return bytes;
}

// The assertion returns from this helper only; a test that calls it is marked as failed but runs
// on.
void write_file(const char* name, const Bytes& bytes) { ASSERT_TRUE(bookmaker::write_bytes(name, bytes)); }

// A loaded book in a temporary folder; released again at the end of each test.
class BookTest : public ::testing::Test {
protected:
    // File names here are relative, so without the temporary folder they would land in the
    // directory the run was started from. A fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        free_book();
        book_misses = 0;
        std::strcpy(settings.mainbook, "main.bin");
        std::strcpy(settings.tourbook, "tour.bin");
    }
    // Runs while the temporary folder is still current, because the folder member goes only with
    // the fixture object. Clearing both names keeps later tests in the process from looking for
    // these books.
    void TearDown() override {
        free_book();
        book_misses = 0;
        settings.mainbook[0] = settings.tourbook[0] = '\0';
    }

    // Loads with the given books (absent when empty) and answers the status line printed.
    std::string load(const Bytes& main_book, const Bytes& tour_book = {}, bool random = true) {
        // The seed is fixed, so the tables are the same on each run. With random false the
        // caller's own random files are left as they are.
        if (random) {
            EXPECT_TRUE(bookmaker::write_random_files("", 7));
        }
        // An empty book writes nothing and also deletes nothing: a file from an earlier load stays
        // in the folder. A test that wants a file of zero length must call write_file itself.
        if (!main_book.empty()) write_file("main.bin", main_book);
        if (!tour_book.empty()) write_file("tour.bin", tour_book);
        testing::internal::CaptureStdout();
        load_book();
        return testing::internal::GetCapturedStdout();
    }

    // place_position sets no castling rights and no en passant square, so the answer can rest only
    // on the placement and the side to move. The texts are copied out because the list dies with
    // the call.
    std::vector<std::string> candidates(const char* placement, int side) {
        place_position(placement, side);
        BookCandidate list[MAX_BOOK_CANDIDATES];
        int count = rebel_candidates(list, MAX_BOOK_CANDIDATES);
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(list[i].text);
        return texts;
    }

    // Built before SetUp and destroyed after TearDown, so its folder is the current directory
    // during both.
    TempFolder folder;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(BookTest, StatusLineForEachCombinationOfFiles) {
    struct Case {
        const char* name;
        bool random1, random2, main_book, empty_main, tour_book, empty_tour;
        const char* line;
        int loaded;
    };
    // An absent main book and an empty one give different lines, while an absent and an empty
    // tournament book give the same one. With everything missing, the random files are the ones
    // reported.
    const Case cases[] = {
        {"all files", true, true, true, false, true, false, "Rebel book loaded!\n", 1},
        {"no tourbook", true, true, true, false, false, false,
         "Rebel book loaded but tourbook is missed, using only mainbook\n", 1},
        {"empty tourbook", true, true, true, false, true, true,
         "Rebel book loaded but tourbook is missed, using only mainbook\n", 1},
        {"no random2", true, false, true, false, true, false,
         "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!\n", 0},
        {"no random files nor main book", false, false, false, false, false, false,
         "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!\n", 0},
        {"no mainbook", true, true, false, false, true, false,
         "Missing obliged file mainbook. Rebel book not loaded!\n", 0},
        {"empty mainbook", true, true, true, true, true, false, "Error loading Rebel book!\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so files of the previous case must go first. Removing a file
        // that is not there does no harm.
        std::remove("random1.bin");
        std::remove("random2.bin");
        std::remove("main.bin");
        std::remove("tour.bin");
        EXPECT_TRUE(bookmaker::write_random_files("", 3));
        // The writer makes both random files together, so a missing one is produced by deleting it
        // afterwards.
        if (!c.random1) std::remove("random1.bin");
        if (!c.random2) std::remove("random2.bin");
        if (c.main_book) write_file("main.bin", c.empty_main ? Bytes{} : EXAMPLE_TREE);
        if (c.tour_book) write_file("tour.bin", c.empty_tour ? Bytes{} : EXAMPLE_TREE);
        free_book();
        testing::internal::CaptureStdout();
        load_book();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(book_loaded, c.loaded);
    }
}

TEST_F(BookTest, WriterProducesTheExampleTree) {
    // Compared byte for byte, so a change in the order or marking of moves shows up here even if
    // the reader would still accept the result.
    EXPECT_EQ(book_of({"e2e4 e7e5", "e2e4 c7c5", "d2d4 d7d5"}), EXAMPLE_TREE);
}

TEST_F(BookTest, ExampleTreeCandidatesAtStartAndAfterE4) {
    load(EXAMPLE_TREE);
    ASSERT_EQ(book_loaded, 1);
    // e2e4 begins two of the lines but is expected once. Order counts too, since the vectors are
    // compared element by element.
    EXPECT_EQ(candidates(START_PLACEMENT, WHITE), (Texts{"e2e4", "d2d4"}));
    const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
    EXPECT_EQ(candidates(after_e4, BLACK), (Texts{"e7e5", "c7c5"}));
    // Same placement with the other side to move: the parity test rejects it.
    EXPECT_EQ(candidates(after_e4, WHITE), Texts{});
    // After the leaf moves nothing is stored.
    EXPECT_EQ(candidates("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", WHITE), Texts{});
}

TEST_F(BookTest, StartKeyFollowsTheLoadedRandomTables) {
    // Two seeds give two sets of tables, so start keys kept from the first load would not pass in
    // the second round.
    for (std::uint64_t seed : {1u, 99u}) {
        free_book();
        ASSERT_TRUE(bookmaker::write_random_files("", seed));
        write_file("main.bin", EXAMPLE_TREE);
        testing::internal::CaptureStdout();
        load_book();
        testing::internal::GetCapturedStdout();
        // book_key works on the book's own board, so the start position has to be set there before
        // the keys are computed and compared.
        book_board_initial();
        book_key();
        EXPECT_EQ(book_start_key1, book_key1);
        EXPECT_EQ(book_start_key2, book_key2);
        EXPECT_EQ(candidates(START_PLACEMENT, WHITE), (Texts{"e2e4", "d2d4"}));
    }
}

TEST_F(BookTest, CandidatesFollowTheTreeRules) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* placement;
        int side;
        Texts expected;
    };
    // In the first case g1f3 opens lines one and three and keeps its first place: g1f3, c2c4,
    // e2e4. The castling cases match only if the walk moves the rook as well, and the en passant
    // cases only if it clears the pawn that stood beside the capturer, not on the target square.
    const Case cases[] = {
        {"distinct first moves in order of appearance",
         {"g1f3 d7d5", "c2c4 e7e5", "g1f3 g8f6", "e2e4 c7c5"}, START_PLACEMENT, WHITE,
         {"g1f3", "c2c4", "e2e4"}},
        {"a path-only move is not offered", {"e2e4- e7e5", "d2d4 d7d5"}, START_PLACEMENT, WHITE, {"d2d4"}},
        {"the reply after a path-only move is", {"e2e4- e7e5"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK, {"e7e5"}},
        {"transposition found by placement", {"d2d4 d7d5 g1f3 g8f6 c2c4"},
         "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R", WHITE, {"c2c4"}},
        {"white castles king-side", {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f6e4"},
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1", BLACK, {"f6e4"}},
        {"black castles queen-side", {"d2d4 d7d5 c2c4 b8c6 g1f3 c8f5 b1c3 d8d7 e2e3 e8c8 f1d3"},
         "2kr1bnr/pppqpppp/2n5/3p1b2/2PP4/2N1PN2/PP3PPP/R1BQKB1R", WHITE, {"f1d3"}},
        {"white takes en passant", {"e2e4 a7a6 e4e5 d7d5 e5d6 c7d6"},
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR", BLACK, {"c7d6"}},
        {"black takes en passant", {"a2a3 e7e5 h2h3 e5e4 d2d4 e4d3 c2d3"},
         "rnbqkbnr/pppp1ppp/8/8/8/P2p3P/1PP1PPP1/RNBQKBNR", WHITE, {"c2d3"}},
        {"a position not in the book", {"e2e4 e7e5"}, "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR",
         BLACK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free_book();
        std::remove("main.bin");
        load(book_of(c.lines));
        EXPECT_EQ(candidates(c.placement, c.side), c.expected);
    }
}

TEST_F(BookTest, TreesOneAfterAnotherAreAllWalked) {
    // After the last alternative of a tree the walk starts a new line at depth 0.
    Bytes first = book_of({"e2e4 e7e5"});
    Bytes second = book_of({"d2d4 d7d5", "c2c4"});
    // The last two bytes are the first book's end record; left in, it would stand between the two
    // trees.
    first.erase(first.end() - 2, first.end());
    first.insert(first.end(), second.begin(), second.end());
    load(first);
    EXPECT_EQ(candidates(START_PLACEMENT, WHITE), (Texts{"e2e4", "d2d4", "c2c4"}));
}

TEST_F(BookTest, TournamentBookComesFirstAndFallsBackToTheMainBook) {
    load(book_of({"e2e4 e7e5"}), book_of({"d2d4 d7d5", "d2d4 g8f6"}));
    ASSERT_EQ(book_loaded, 1);
    // The main book's e2e4 must not be added: once the tournament book has a move for the
    // position, its moves are the whole answer.
    EXPECT_EQ(candidates(START_PLACEMENT, WHITE), Texts{"d2d4"});
    EXPECT_EQ(candidates("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR", BLACK), (Texts{"d7d5", "g8f6"}));
    // Not in the tournament book: the main book answers.
    EXPECT_EQ(candidates("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK), Texts{"e7e5"});
}

TEST_F(BookTest, BrokenBookFilesLoadAndProbeSafely) {
    std::mt19937 generator(12345);
    Bytes noise(20000);
    // The generator's sequence is fixed by the standard for a given seed, so the noise is the same
    // on each run. The cast keeps the low eight bits.
    for (auto& b : noise) b = static_cast<unsigned char>(generator());
    Bytes no_leaves;  // one endless line: the walk must stop at its depth limit
    for (int i = 0; i < 3000; ++i) no_leaves.insert(no_leaves.end(), {0x0C, 0x1C});
    struct Case {
        const char* name;
        Bytes main_book, tour_book;
        Texts at_start, after_e4;
    };
    // A damaged file still counts as loaded, even one of a single byte, which then offers nothing.
    // The empty lists in the random-bytes row are not expectations; they are skipped below.
    const Case cases[] = {
        {"odd length: the last byte joins the end record", Bytes(EXAMPLE_TREE.begin(), EXAMPLE_TREE.begin() + 5),
         {}, {"e2e4"}, {"e7e5"}},
        {"truncated after the first line", Bytes(EXAMPLE_TREE.begin(), EXAMPLE_TREE.begin() + 4), {},
         {"e2e4"}, {"e7e5"}},
        {"one byte", {0x0C}, {}, {}, {}},
        {"random bytes", noise, noise, {}, {}},
        {"no end record and no leaves", no_leaves, no_leaves, {}, {}},
        {"one-byte tournament book", EXAMPLE_TREE, {0x0C}, {"e2e4", "d2d4"}, {"e7e5", "c7c5"}},
        {"three-byte tournament book", EXAMPLE_TREE, {0x0C, 0x5C, 0xB4}, {"e2e4", "d2d4"}, {"e7e5", "c7c5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free_book();
        // load leaves an old tournament book in place when given an empty one, so it is removed
        // here. The main book is never empty in these cases and is overwritten.
        std::remove("tour.bin");
        load(c.main_book, c.tour_book);
        ASSERT_EQ(book_loaded, 1);
        Texts found = candidates(START_PLACEMENT, WHITE);
        // Noise may happen to hold moves that fit the position, so for it only the size limit
        // below is checked.
        if (c.main_book != noise) {
            EXPECT_EQ(found, c.at_start);
        }
        EXPECT_LE(found.size(), static_cast<std::size_t>(MAX_BOOK_CANDIDATES));
        found = candidates("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK);
        if (c.main_book != noise) {
            EXPECT_EQ(found, c.after_e4);
        }
        // Two bare kings, a position far from any short line of play. Only the return of the call
        // matters, so the result is dropped.
        candidates("8/8/8/4k3/8/8/8/4K3", WHITE);
    }
}

TEST_F(BookTest, ShortRandomFilesLeaveZerosAndStillWork) {
    // Seven bytes make one full 32-bit number, low byte first: 1, 2, 3, 4 give 0x04030201. The
    // remaining 5, 6, 7 do not fill a second one, which must stay 0 and not become 0x00070605.
    write_file("random1.bin", {1, 2, 3, 4, 5, 6, 7});
    write_file("random2.bin", {});
    // The last argument must be false, or load would replace the two short files with full ones.
    EXPECT_EQ(load(EXAMPLE_TREE, {}, false), "Rebel book loaded but tourbook is missed, using only mainbook\n");
    EXPECT_EQ(book_random1[0], 0x04030201u);
    EXPECT_EQ(book_random1[1], 0u);
    EXPECT_EQ(book_random2[0], 0u);
    candidates(START_PLACEMENT, WHITE);
}

// A book file far larger than memory, without using the disk (sparse).
bool make_huge_file(const char* name) {
    // Opening for writing cuts an existing file to nothing; truncate then stretches it to 2^40
    // bytes, one terabyte. The answer is false where the file system refuses that size.
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) return false;
    std::fclose(f);
    return truncate(name, 1LL << 40) == 0;
}

bool huge_allocations_fail() {
#if defined(__SANITIZE_ADDRESS__)
    return false;  // the sanitizer's allocator stops the program instead of answering null
#else
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    // If the file cannot be opened the value stays -1 and the answer is false, so the test is
    // skipped. Linux mode 1 grants any request, so a failure can be counted on only in modes 0 and
    // 2.
    int value = -1;
    mode >> value;
    return value == 0 || value == 2;
#endif
}

TEST_F(BookTest, MemoryFailureIsReportedOnTheErrorStream) {
    if (!huge_allocations_fail()) GTEST_SKIP() << "allocations of a terabyte may succeed here";
    struct Case {
        const char* name;
        bool huge_main;
        bool main_stays;
    };
    for (Case c : {Case{"main book", true, false}, Case{"tournament book", false, true}}) {
        SCOPED_TRACE(c.name);
        free_book();
        EXPECT_TRUE(bookmaker::write_random_files("", 5));
        write_file("main.bin", EXAMPLE_TREE);
        write_file("tour.bin", EXAMPLE_TREE);
        // Both books are written whole first and then one is replaced, so a single allocation
        // fails in each round.
        ASSERT_TRUE(make_huge_file(c.huge_main ? "main.bin" : "tour.bin"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        load_book();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading Rebel book!\n");
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(err.rfind("memory failure: ", 0), 0u) << err;
        EXPECT_EQ(book_loaded, 0);
        // When the tournament book fails, the main book's data is still in memory although
        // book_loaded is 0. The flag, not the pointer, tells whether the book may be used.
        EXPECT_EQ(main_book_data != nullptr, c.main_stays);
        Move move{0, 0, 0, 0};
        place_position(START_PLACEMENT, WHITE);
        EXPECT_EQ(probe_book(&move), 0);
    }
}

TEST(BookChoice, WeightsAndWrapAround) {
    struct Case {
        int count, r, chosen;
    };
    // The cases fit weights of 8, 4, 2 and then 1 each, counted off from r and begun again when
    // used up. With two candidates a round is 12: r = 8 gives 0, 9 to 12 give 1, 13 gives 0 again.
    // With 16 candidates, r = 24 reaches 12 and r = 25 is back at 0, so a round is 24 and r = 63
    // leaves 15, which is candidate 3.
    const Case cases[] = {
        {1, 0, 0}, {1, 63, 0}, {2, 0, 0}, {2, 8, 0}, {2, 9, 1}, {2, 12, 1}, {2, 13, 0},
        {2, 20, 0}, {2, 21, 1}, {2, 24, 1}, {2, 25, 0}, {3, 13, 2}, {3, 14, 2}, {3, 15, 0},
        {16, 24, 12}, {16, 25, 0}, {16, 63, 3}, {40, 48, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_book_candidate(c.count, c.r), c.chosen) << "count " << c.count << " r " << c.r;
}

TEST_F(BookTest, ProbeRefusesOutsideItsConditions) {
    load(EXAMPLE_TREE);
    struct Case {
        const char* name;
        const char* variant;
        int hply, misses, loaded;
    };
    // Each row breaks one condition only. The start position is in the book, so without that one
    // change the probe would have a move to play.
    const Case cases[] = {
        {"Chess960", "fischerandom", 0, 0, 1}, {"nocastle", "nocastle", 0, 0, 1},
        {"game too long", "normal", 60, 0, 1}, {"three misses", "normal", 0, 3, 1},
        {"no book loaded", "normal", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place_position(START_PLACEMENT, WHITE);
        // These must follow place_position, which sets the variant back to normal and hply to 0.
        std::strcpy(pos.variant, c.variant);
        pos.hply = c.hply;
        book_misses = c.misses;
        book_loaded = c.loaded;
        Move move{0, 0, 0, 0};
        testing::internal::CaptureStdout();
        EXPECT_EQ(probe_book(&move), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // A refusal is not a miss: the counter moves only when the book was really searched.
        EXPECT_EQ(book_misses, c.misses);
    }
    // The last row cleared the flag by hand while the book's data was still in memory; this makes
    // the two agree again before TearDown.
    book_loaded = 1;
}

TEST_F(BookTest, ThreeMissesSwitchTheBookOffUntilTheNextSetup) {
    ASSERT_TRUE(start_test_engine());
    load(EXAMPLE_TREE);
    Move move{0, 0, 0, 0};
    // The position after a2a3, which the example tree does not hold. The side to move follows the
    // placement without a space.
    setup_position("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNRbKQkq-");
    for (int miss = 1; miss <= 4; ++miss) {
        EXPECT_EQ(probe_book(&move), 0);
        // The counter runs 1, 2, 3 and stays at 3 on the fourth probe, since a book that is off is
        // no longer searched.
        EXPECT_EQ(book_misses, miss < 3 ? miss : 3) << "probe " << miss;
    }
    // A position the book knows is not looked up either while the book is off.
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    EXPECT_EQ(book_misses, 0);
    // Set by hand after the set-up, which has just put the counter back to 0.
    book_misses = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe_book(&move), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The next set-up switches it on again.
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe_book(&move), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 0 0 0 Book move\n");
    EXPECT_EQ(book_misses, 0);
}

// These drive the real set-up, generator and make/take back.
TEST_F(BookTest, ProbePlaysALegalBookMoveAndLeavesThePosition) {
    ASSERT_TRUE(start_test_engine());
    load(book_of({"e2e4 e7e5", "g1f3 d7d5"}));
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    std::strcpy(pos.variant, "normal");
    // The probe tries its move on the real board, so the hash and hply are compared afterwards to
    // show that the move was taken back.
    HashKey key = pos.hash;
    Move move{0, 0, 0, 0};
    testing::internal::CaptureStdout();
    ASSERT_EQ(probe_book(&move), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 0 0 0 Book move\n");
    // Either first move may be chosen, so both are accepted. The type is checked as well, because
    // a pawn's double step must come back as MOVE_DOUBLE and not as a plain move.
    bool e4 = move.from == square_from_text('e', '2') && move.to == square_from_text('e', '4') &&
              move.type == MOVE_DOUBLE;
    bool nf3 = move.from == square_from_text('g', '1') && move.to == square_from_text('f', '3') &&
               move.type == MOVE_NORMAL;
    EXPECT_TRUE(e4 || nf3);
    EXPECT_EQ(pos.hash, key);
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(book_misses, 0);
}

TEST_F(BookTest, IllegalBookMoveIsNotPlayed) {
    ASSERT_TRUE(start_test_engine());
    // Black to move with a pinned knight: the book's knight move is not legal.
    load(book_of({"e2e4 d7d6 f1b5 b8d7 d1h5 d7f6"}));
    setup_position("r1bqkbnr/pppnpppp/3p4/1B5Q/4P3/8/PPPP1PPP/RNB1K1NRbKQkq-");
    std::strcpy(pos.variant, "normal");
    Move move{0, 0, 0, 0};
    testing::internal::CaptureStdout();
    // The knight on d7 shields the king on e8 from the bishop on b5, so d7f6 is in the book but
    // illegal. The probe answers 0 and prints nothing, yet counts no miss because the position was
    // found.
    EXPECT_EQ(probe_book(&move), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(book_misses, 0);
}
