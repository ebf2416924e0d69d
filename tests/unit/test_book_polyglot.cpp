/*
 * Tests the Polyglot opening book from key to chosen move, and how it shares the work with the
 * Rebel book. The helpers turn move text into the stored 16-bit form, write 16-byte records to
 * book.bin and compute keys from FEN text. The fixture then loads that file through load_book and
 * captures what is printed. Probing, listing and loading all work on the global position, settings
 * and book state. So each test sets up its position again before asking the book, and the fixture
 * frees the book and restores the settings around every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/config.h"
#include "board/position.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "frontend/startup.h"
#include "test_board_support.h"
#include "test_book_position.h"
#include "tools/bookmaker/book_writer.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stored move from its text: "e2e4", "e7e8q"; a digit after the squares is a raw promotion code.
std::uint16_t raw_move(const char* text) {
    // A four-character move has its terminator at index 4, so the code stays 0, the value for no
    // promotion. A digit is passed through as it is, so "e7e85" stores code 5 and lets a test feed
    // in a promotion the move generator does not offer.
    int code = 0;
    if (text[4] >= '0' && text[4] <= '7') code = text[4] - '0';
    else if (text[4] != '\0') code = int(std::strchr(" nbrq", text[4]) - " nbrq");
    // Packs three bits per field from the bottom: target file, target rank, source file, source
    // rank, then the promotion code from bit 12. For "e2e4" that is 4 + (3 << 3) + (4 << 6) + (1
    // << 9) = 796, or 0x31C. The text is not checked, so squares must lie within a1 to h8.
    return static_cast<std::uint16_t>((text[2] - 'a') | (text[3] - '1') << 3 | (text[0] - 'a') << 6 |
                                      (text[1] - '1') << 9 | code << 12);
}

// One book record before encoding. The move is text for raw_move, and only the low 16 bits of the
// weight reach the file, so weights must stay within 0 to 65535.
struct Entry {
    std::uint64_t key;
    const char* move;
    int weight;
};

// Writes the entries big-endian in the order given.
void write_book(const char* name, const std::vector<Entry>& entries) {
    // An empty list still creates the file, with length zero, which the "empty" case below relies
    // on. Nothing is sorted here, so a test can write a book that is out of order.
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    for (const Entry& e : entries) {
        // The record is 16 bytes: key in 0 to 7, move in 8 and 9, weight in 10 and 11. The last
        // four bytes are not filled in and stay zero.
        unsigned char b[16] = {};
        // The shift runs from 56 down to 0, so the highest byte of the key comes first whatever
        // the byte order of the machine.
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(e.key >> (56 - 8 * i));
        std::uint16_t m = raw_move(e.move);
        b[8] = static_cast<unsigned char>(m >> 8);
        b[9] = static_cast<unsigned char>(m);
        b[10] = static_cast<unsigned char>(e.weight >> 8);
        b[11] = static_cast<unsigned char>(e.weight);
        std::fwrite(b, 1, sizeof b, f);
    }
    std::fclose(f);
}

// Leaves the global position, and with it the variant, set to this FEN. A caller that wants to
// probe another position must set that one up afterwards.
std::uint64_t key_of(const char* fen) {
    board_test::setup_fen(fen);
    return polyglot_key();
}

// Books written in a fresh folder; the book state is released after every test.
class PolyglotBook : public ::testing::Test {
protected:
    // The order matters: start-up runs before reset_settings, so whatever it does to the settings
    // is overwritten by the built-in values, and the book name is written last because the reset
    // would wipe it.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        board_test::ensure_keys();
        free_book();
        board_test::reset_settings();
        std::strcpy(settings.polybook, "book.bin");
    }
    void TearDown() override {
        free_book();
        board_test::reset_settings();
    }

    // Loads the books and answers what was printed.
    std::string load() {
        // Settings that name book files must be in place before this call. The printed text is the
        // only sign of why a book was refused, so the tests compare it.
        testing::internal::CaptureStdout();
        load_book();
        return testing::internal::GetCapturedStdout();
    }

    // Writes a sorted book of the entries (stable: equal keys keep their order) and loads it.
    void load_sorted(std::vector<Entry> entries) {
        // The list was taken by value, so the caller's order is untouched. Tests with several
        // moves under one key depend on the stable sort, both for ties between equal weights and
        // for the order of the listing.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        write_book("book.bin", entries);
        // Searches for the line instead of comparing the whole output, since the Rebel book may
        // print a line of its own.
        ASSERT_NE(load().find("Polyglot book loaded: book.bin"), std::string::npos);
        ASSERT_EQ(book_loaded, 1);
    }

    // Lives as long as the fixture object, so TearDown frees the book while the folder still
    // exists.
    TempFolder folder;
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

// Expected keys worked out by hand from the published table (an exclusive-or of its entries).
TEST(PolyglotKey, PositionsWithEnPassantAndCastlingRights) {
    struct Case {
        const char* name;
        const char* fen;
        std::uint64_t key;
    };
    // The en-passant file enters the key only when a pawn of the side to move stands beside the
    // square the pushed pawn reached. Whether the capture would be legal does not matter: the
    // pinned-pawn position counts the file here, while the move test below expects its e5d6 to be
    // refused.
    const Case cases[] = {
        {"initial position", START, 0x463b96181691fc9cULL},
        {"1.e4: no black pawn beside e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         0x823c9b50fd114196ULL},
        {"1.e4 d5: no white pawn beside d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         0x0756b94461c50fb0ULL},
        {"e5 may take on f6", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22a48b5a8e47ff78ULL},
        {"no rights after both kings moved", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
         0x00fdd303c946bdd9ULL},
        {"black b4 may take on c3", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
         0x3c8123ea7b067637ULL},
        {"rights K, k, q", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
        {"rights Q, k", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qk - 0 1", 0x691a6d0dc3b52145ULL},
        // The capture would expose the king on f5, yet the file counts: the books are made so.
        {"en-passant square without the pawn that moved",
         "rnbqkbnr/ppp1pppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 0x9db102867a0d29d2ULL},
        {"pinned pawn beside d5", "r1b1kbnr/pp2pppp/n1p5/q2pPK2/8/8/PPPP1PPP/RNBQ1BNR w kq d6 0 7",
         0x1d9f181f3bf9b7a5ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(key_of(c.fen), c.key) << c.name;
}

TEST_F(PolyglotBook, StoredMovesBecomeTheEnginesLegalMoves) {
    struct Case {
        const char* name;
        const char* fen;
        const char* stored;
        const char* from;  // nullptr: no legal move
        const char* to;
        int type;
    };
    const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // Castling is stored as the king taking its own rook, so e1h1 must come out as e1 to g1. Rook
    // letters in the castling field make setup_fen choose Chess960, where b1a1 takes the king from
    // b1 to c1. In the castling-through-check case the rook on f2 covers f1. In the pinned
    // en-passant case, taking on d6 clears both d5 and e5 and opens the rank from the queen on a5
    // to the king on f5.
    const Case cases[] = {
        {"double step", START, "e2e4", "e2", "e4", MOVE_DOUBLE},
        {"knight", START, "g1f3", "g1", "f3", MOVE_NORMAL},
        {"no such move", START, "e2e5", nullptr, nullptr, 0},
        {"from an empty square", START, "e4e5", nullptr, nullptr, 0},
        {"king takes rook, short", castles, "e1h1", "e1", "g1", MOVE_CASTLE},
        {"king takes rook, long", castles, "e1a1", "e1", "c1", MOVE_CASTLE},
        {"castling to the king's square", castles, "e1g1", "e1", "g1", MOVE_CASTLE},
        {"black castles", "r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", "e8a8", "e8", "c8", MOVE_CASTLE},
        {"castling without the right", "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1h1", nullptr, nullptr, 0},
        {"castling through check", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1h1", nullptr, nullptr, 0},
        {"Chess960, king takes rook on g1", "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "e1g1", "e1", "g1",
         MOVE_CASTLE},
        {"Chess960, long castling to the right", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "b1", "c1",
         MOVE_CASTLE},
        {"Chess960, short", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1h1", "b1", "g1", MOVE_CASTLE},
        {"queen promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", "e7", "e8", MOVE_PROMO_Q},
        {"knight promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8n", "e7", "e8", MOVE_PROMO_N},
        {"promotion without a piece", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8", nullptr, nullptr, 0},
        {"promotion code 5", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e85", nullptr, nullptr, 0},
        {"piece where no pawn promotes", START, "g1f3q", nullptr, nullptr, 0},
        {"en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "e5", "f6",
         MOVE_EP},
        {"en passant by a pinned pawn", "r1b1kbnr/pp2pppp/n1p5/q2pPK2/8/8/PPPP1PPP/RNBQ1BNR w kq d6 0 7", "e5d6",
         nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board_test::setup_fen(c.fen);
        std::uint64_t hash = pos.hash;
        Move move{0, 0, 0, 0};
        int found = polyglot_legal_move(raw_move(c.stored), &move);
        // Looking for the legal move must leave the position as it was, so the hash is compared
        // even when no move is found.
        EXPECT_EQ(pos.hash, hash);
        // Has to be an assertion that stops the test: had a move been found where none is
        // expected, the lines below would read through the null c.from.
        ASSERT_EQ(found, c.from != nullptr);
        if (!found) continue;
        EXPECT_EQ(move.from, square_from_text(c.from[0], c.from[1]));
        EXPECT_EQ(move.to, square_from_text(c.to[0], c.to[1]));
        EXPECT_EQ(move.type, c.type);
    }
}

TEST(PolyglotChoice, ShareOfTheWeightsOrTheHeaviest) {
    struct Case {
        std::vector<int> weights;
        std::uint64_t r;
        bool best;
        int chosen;
    };
    // Entries are picked by running totals. With weights 1, 2, 3 the value 0 picks the first, 1
    // and 2 the second, and 3 to 5 the third; r stays below the sum in each of these cases. With
    // best set, the first of equal heaviest weights wins, so 1, 3, 3 gives index 1.
    const Case cases[] = {
        {{5}, 4, false, 0},       {{1, 2, 3}, 0, false, 0}, {{1, 2, 3}, 1, false, 1},
        {{1, 2, 3}, 2, false, 1}, {{1, 2, 3}, 3, false, 2}, {{1, 2, 3}, 5, false, 2},
        {{1, 3, 3}, 0, true, 1},  {{7, 3, 65535}, 0, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_polyglot_entry(c.weights.data(), int(c.weights.size()), c.r, c.best), c.chosen)
            << "r " << c.r << (c.best ? " best" : "");
}

TEST_F(PolyglotBook, BadFilesGiveAStartupLineAndNoBook) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"missing", "Polyglot book not loaded: book.bin is missing\n"},
        {"folder", "Polyglot book not loaded: book.bin is not a regular file\n"},
        {"pipe", "Polyglot book not loaded: book.bin is not a regular file\n"},
        {"empty", "Polyglot book not loaded: book.bin is empty\n"},
        {"17 bytes", "Polyglot book not loaded: the size of book.bin is not a multiple of 16 bytes\n"},
        {"unsorted", "Polyglot book not loaded: book.bin is not sorted by key\n"},
        {"unsorted, checked at samples", "Polyglot book not loaded: book.bin is not sorted by key\n"},
    };
    std::uint64_t start = key_of(START);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing under this name, whether the last one left a file, a
        // folder or a pipe; for "missing" that is the whole preparation.
        std::system("rm -rf book.bin");
        std::string name = c.name;
        if (name == "folder") {
            ASSERT_EQ(mkdir("book.bin", 0700), 0);
        }
        if (name == "pipe") {
            // A blocking open of a pipe for reading waits for a writer, and there is none here, so
            // the type must be recognised before such an open or the test would hang.
            ASSERT_EQ(mkfifo("book.bin", 0600), 0);
        }
        if (name == "empty") write_book("book.bin", {});
        if (name == "17 bytes") {
            write_book("book.bin", {{start, "e2e4", 1}});
            std::FILE* f = std::fopen("book.bin", "ab");
            std::fputc(0, f);
            std::fclose(f);
        }
        // The second key is one lower than the first, the smallest step out of order.
        if (name == "unsorted") write_book("book.bin", {{start, "e2e4", 1}, {start - 1, "e2e4", 1}});
        if (name == "unsorted, checked at samples") {
            // Too large to be read whole at load (sparse, so no disk is used): a high key first,
            // zeros after it.
            write_book("book.bin", {{start, "e2e4", 1}});
            // Extends the file to 1048577 records, 16777232 bytes. The added part reads as zeros,
            // so the keys after the first are 0 and lie below it.
            ASSERT_EQ(truncate("book.bin", ((1 << 20) + 1) * 16), 0);
        }
        std::string printed = load();
        // The Rebel line comes first (no random files here), then the book's own line.
        EXPECT_EQ(printed.substr(printed.find('\n') + 1), c.line);
        EXPECT_EQ(book_loaded, 0);
        EXPECT_EQ(polyglot_is_open(), 0);
        board_test::setup_fen(START);
        Move move{0, 0, 0, 0};
        // A refused book must also leave probing harmless: with nothing loaded the answer is
        // simply no move.
        EXPECT_EQ(probe_book(&move), 0);
    }
}

TEST_F(PolyglotBook, FolderAsRebelBookIsRefused) {
    // With no Polyglot book named, the output is the Rebel line alone and can be compared whole.
    settings.polybook[0] = '\0';
    ASSERT_TRUE(bookmaker::write_random_files("", 7));
    ASSERT_TRUE(bookmaker::write_bytes("main.bin", {0x0C, 0x5C, 0xFF, 0xFF}));
    ASSERT_EQ(mkdir("folder", 0700), 0);
    struct Case {
        const char* mainbook;
        const char* tourbook;
        const char* line;
        int loaded;
    };
    // A folder as the main book leaves no book at all, while a folder as the second book costs
    // only that one and the main book stays in use.
    const Case cases[] = {
        {"folder", "", "Error loading Rebel book!\n", 0},
        {"main.bin", "folder", "Rebel book loaded but tourbook is missed, using only mainbook\n", 1},
    };
    for (const Case& c : cases) {
        std::strcpy(settings.mainbook, c.mainbook);
        std::strcpy(settings.tourbook, c.tourbook);
        EXPECT_EQ(load(), c.line) << c.mainbook << " " << c.tourbook;
        EXPECT_EQ(book_loaded, c.loaded);
    }
}

TEST_F(PolyglotBook, ProbeTakesLegalWeightedEntriesAndCountsMisses) {
    std::uint64_t start = key_of(START);
    std::uint64_t after_e4 = key_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    std::uint64_t after_d4 = key_of("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    // Start: one legal move of weight > 0 among illegal and zero-weight ones. After 1.e4: only
    // illegal moves. After 1.d4: only zero weights.
    load_sorted({{start, "e2e5", 50}, {start, "d2d4", 0}, {start, "e1h1", 9}, {start, "e2e4", 3},
                 {after_e4, "e7e4", 5}, {after_e4, "e8g8", 5}, {after_d4, "d7d5", 0}});
    // The choice is drawn at random, so one success would prove little. If illegal moves were not
    // dropped, e2e4 would hold only 3 of the 62 points of weight and would hardly survive twenty
    // rounds.
    for (int i = 0; i < 20; ++i) {
        board_test::setup_fen(START);
        Move move{0, 0, 0, 0};
        testing::internal::CaptureStdout();
        ASSERT_EQ(probe_book(&move), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 0 0 0 Book move\n");
        EXPECT_EQ(move.from, square_from_text('e', '2'));
        EXPECT_EQ(move.to, square_from_text('e', '4'));
    }
    // Past ply 59 the book is not asked, and that is no miss.
    board_test::setup_fen(START);
    // Only the counter is changed; no sixty moves stand in the history. The position must be set
    // up afresh before further use, as the loop below does.
    pos.hply = 60;
    Move late{0, 0, 0, 0};
    EXPECT_EQ(probe_book(&late), 0);
    EXPECT_EQ(book_misses, 0);
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                            "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1"}) {
        SCOPED_TRACE(fen);
        board_test::setup_fen(fen);
        Move move{0, 0, 0, 0};
        testing::internal::CaptureStdout();
        EXPECT_EQ(probe_book(&move), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The count is 1 in both rounds, not 2 in the second: misses do not carry over to a newly
        // set-up position.
        EXPECT_EQ(book_misses, 1);
    }
}

TEST_F(PolyglotBook, HeaviestMoveWhenAsked) {
    std::uint64_t start = key_of(START);
    load_sorted({{start, "a2a3", 1}, {start, "d2d4", 7}, {start, "e2e4", 7}, {start, "g1f3", 2}});
    // Set after the book is loaded, so the choice must read this setting at the probe and not at
    // load time.
    std::strcpy(settings.polybest, "on");
    for (int i = 0; i < 10; ++i) {
        board_test::setup_fen(START);
        Move move{0, 0, 0, 0};
        testing::internal::CaptureStdout();
        ASSERT_EQ(probe_book(&move), 1);
        // Ends the capture so the next round can start its own; the text is not checked here.
        testing::internal::GetCapturedStdout();
        // d2d4 and e2e4 both weigh 7, and the one earlier in the file wins. A weighted draw would
        // give d2d4 in only about 7 of 17 tries, so ten rounds tell the two ways apart.
        EXPECT_EQ(move.from, square_from_text('d', '2'));
    }
}

// Polyglot first; the Rebel book answers where the Polyglot one has nothing, and only in normal
// chess; Chess960 positions are looked up in the Polyglot book.
TEST_F(PolyglotBook, PolyglotFirstThenRebel) {
    ASSERT_TRUE(bookmaker::write_random_files("", 7));
    std::vector<unsigned char> rebel;
    std::string error;
    ASSERT_TRUE(bookmaker::book_bytes({"e2e4 e7e5"}, &rebel, &error)) << error;
    ASSERT_TRUE(bookmaker::write_bytes("main.bin", rebel));
    // The Rebel files and this setting come before load_sorted, because one load_book call opens
    // both books.
    std::strcpy(settings.mainbook, "main.bin");
    const char* chess960 = "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1";
    std::uint64_t start = key_of(START);
    std::uint64_t frc = key_of(chess960);
    load_sorted({{start, "d2d4", 1}, {frc, "b1h1", 1}});
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
    };
    // The books disagree on the first move, so d2d4 shows that Polyglot answered where Rebel would
    // play e2e4. After 1.e4 only the Rebel line has a reply.
    const Case cases[] = {
        {START, "d2", "d4"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7", "e5"},
        {chess960, "b1", "g1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        // Also resets the variant, which the key_of call for the Chess960 position left behind;
        // without that the Rebel book would stay silent in the second case.
        board_test::setup_fen(c.fen);
        Move move{0, 0, 0, 0};
        testing::internal::CaptureStdout();
        ASSERT_EQ(probe_book(&move), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(move.from, square_from_text(c.from[0], c.from[1]));
        EXPECT_EQ(move.to, square_from_text(c.to[0], c.to[1]));
    }
}

// The console's listing: every entry of the Polyglot book in file order, then the Rebel
// candidates with their fixed weights and the share of the 64 draws that pick each.
TEST_F(PolyglotBook, ListingOfBothBooks) {
    ASSERT_TRUE(bookmaker::write_random_files("", 7));
    std::vector<unsigned char> rebel;
    std::string error;
    ASSERT_TRUE(bookmaker::book_bytes({"e2e4 e7e5", "d2d4 d7d5"}, &rebel, &error)) << error;
    ASSERT_TRUE(bookmaker::write_bytes("main.bin", rebel));
    std::strcpy(settings.mainbook, "main.bin");
    std::uint64_t start = key_of(START);
    load_sorted({{start, "e2e4", 3}, {start, "e2e5", 7}, {start, "d2d4", 1}, {start, "a2a3", 0}});
    struct Case {
        const char* polybest;
        const char* listing;
    };
    // Illegal moves are listed but left out of the total, so 3 and 1 share 4 points as 75% and
    // 25%, and with "on" e2e4 takes all although the illegal e2e5 weighs more. The Rebel shares
    // count draws, not weights: 44 of 64 is 68.75%, shown as 68.8%, where 8 of 12 would give
    // 66.7%. They do not depend on polybest.
    const Case cases[] = {
        {"off",
         "Polyglot book: key 463b96181691fc9c, 4 entries\n"
         "e2e4 3 75.0%\ne2e5 7 illegal\nd2d4 1 25.0%\na2a3 0 0.0%\n"
         "Rebel book: 2 moves\ne2e4 8 68.8%\nd2d4 4 31.2%\n"},
        {"on",
         "Polyglot book: key 463b96181691fc9c, 4 entries, heaviest move\n"
         "e2e4 3 100.0%\ne2e5 7 illegal\nd2d4 1 0.0%\na2a3 0 0.0%\n"
         "Rebel book: 2 moves\ne2e4 8 68.8%\nd2d4 4 31.2%\n"},
    };
    for (const Case& c : cases) {
        std::strcpy(settings.polybest, c.polybest);
        board_test::setup_fen(START);
        testing::internal::CaptureStdout();
        print_book_moves();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.listing) << "polybest " << c.polybest;
    }
    // TearDown frees the book once more after this, so free_book must accept being called with
    // nothing loaded.
    free_book();
    testing::internal::CaptureStdout();
    print_book_moves();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No book loaded\n");
}
