/*
 * Checks how the engine's settings get their values: from defaults, from an ini file and from
 * command line words. These sources write one global settings object, so a test that changes it
 * starts from board_test::reset_settings() and resets again when done. The file tests write an ini
 * text, let load_settings() print its report into a temporary stream, then compare that report and
 * the stored values. The last test runs the whole order: load the file, scan the arguments, then
 * derive use_book, where a later step overrides an earlier one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/config.h"
#include "frontend/settings.h"
#include "test_board_support.h"

namespace {

// Writes an ini file into the test's temporary folder and removes it afterwards.
class SettingsFile : public ::testing::Test {
protected:
    // One file per test: CTest runs the tests as parallel processes.
    std::string path = ::testing::TempDir() + "brenvik_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";

    void SetUp() override { board_test::reset_settings(); }
    void TearDown() override {
        std::remove(path.c_str());
        board_test::reset_settings();
    }

    void write(const char* text) {
        // Binary mode keeps the line ends exactly as the test spells them, which the rows with
        // "\r\n" depend on. It also empties the file, so a test may call write() again for its
        // next row.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }

    // Loads the file and answers the report it printed.
    std::string load(const char* file = nullptr) {
        std::FILE* out = std::tmpfile();
        // An ASSERT_ macro returns without a value, so it cannot stand in a function that answers
        // a string; write() is void and can use one.
        EXPECT_NE(out, nullptr);
        found = load_settings(file ? file : path.c_str(), out);
        // The report has just been written, so the stream stands at its end. Without the rewind
        // the loop below would read nothing.
        std::rewind(out);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        std::fclose(out);
        return text;
    }

    std::string found_line() { return "Ini file " + path + " found.\n"; }

    // The last result of load_settings(): 1 when the file was found, 0 when it was not. The start
    // value -1 is neither, so a test that forgot to call load() cannot pass by chance.
    int found = -1;
};

}  // namespace

// The expected counts follow from 40 bytes per hash entry and 16 per eval cache entry, rounded
// down: 32 MB is 33554432 bytes, which gives 838860 and 2097152. Sizes below 1 count as 1 MB
// (1048576 / 40 = 26214), and sizes above 4095 count as 4095 MB.
TEST(SettingsSizes, MegabytesToEntries) {
    struct Case {
        long long mb;
        std::uint32_t hash;
        std::uint32_t ecache;
    } cases[] = {
        {32, 838860, 2097152},
        {64, 1677721, 4194304},
        {128, 3355443, 8388608},
        {4, 104857, 262144},
        // Out of range: at least one megabyte, at most what 32 bits of bytes hold.
        {0, 26214, 65536},
        {-7, 26214, 65536},
        {4095, 107347968, 268369920},
        {4096, 107347968, 268369920},
        {1LL << 40, 107347968, 268369920},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hash_entries_from_mb(c.mb), c.hash) << c.mb << " MB";
        EXPECT_EQ(ecache_entries_from_mb(c.mb), c.ecache) << c.mb << " MB";
        // The product is taken in 64 bits. In 32 bits a table that is too large would wrap to a
        // small number and pass the check.
        EXPECT_LE(std::uint64_t(hash_entries_from_mb(c.mb)) * table_entry_bytes(), 0xFFFFFFFFull);
    }
}

TEST_F(SettingsFile, MissingFilePrintsDefaults) {
    std::string report = load((path + ".absent").c_str());
    EXPECT_EQ(found, 0);
    EXPECT_EQ(report,
              "Ini file brenvik.ini no found.\n"
              "Ownbook: on\n"
              "Table hash size: 32 Mb.\n"
              "Eval cache size: 4 Mb.\n"
              "Bitbases path: ./egbb/\n"
              "Bitbases men: 5\n"
              "Bitbases cache size: 32\n"
              "Bitbases load type: 0\n"
              "Chess960 (FRC) - Castling: OO\n");
    EXPECT_EQ(settings.hash_entries, 838860u);
    EXPECT_EQ(settings.ecache_entries, 262144u);
}

TEST_F(SettingsFile, EveryKeyAndItsReportLine) {
    write("ownbook off\n"
          "mainbook main.bin\n"
          "tourbook tour.bin\n"
          "hash 64\n"
          "ecache 8\n"
          "path /opt/egbb/\n"
          "men 4\n"
          "cache_size 16\n"
          "load_type 1\n"
          "castling HAha\n"
          "polybook games.bin\n"
          "polybest on\n");
    // The whole report is compared as one string, so the order of the lines and their uneven
    // punctuation count too. Lines come in the order of the keys in the file.
    EXPECT_EQ(load(), found_line() +
                          "ownbook off\n"
                          "mainbook: main.bin\n"
                          "tourbook: tour.bin\n"
                          "Table hash size 64 Mb.\n"
                          "Eval cache size 8 Mb.\n"
                          "Bitbases path: /opt/egbb/\n"
                          "Bitbases men: 4\n"
                          "Bitbases cache size: 16\n"
                          "Bitbases load type: 1\n"
                          "Chess960 (FRC)- Castling HAha\n"
                          "polybook: games.bin\n"
                          "polybest on\n");
    EXPECT_EQ(found, 1);
    EXPECT_STREQ(settings.polybook, "games.bin");
    EXPECT_STREQ(settings.polybest, "on");
    EXPECT_STREQ(settings.ownbook, "off");
    EXPECT_STREQ(settings.mainbook, "main.bin");
    EXPECT_STREQ(settings.tourbook, "tour.bin");
    EXPECT_EQ(settings.hash_entries, 1677721u);
    // 8 MB at 16 bytes an entry: 8388608 / 16 = 524288.
    EXPECT_EQ(settings.ecache_entries, 524288u);
    EXPECT_STREQ(settings.egbb_path, "/opt/egbb/");
    EXPECT_EQ(settings.egbb_men, 4);
    EXPECT_EQ(settings.egbb_cache_size, 16);
    EXPECT_EQ(settings.egbb_load_type, 1);
    EXPECT_STREQ(settings.castling_notation, "HAha");
}

// Each row is a small ini text with its exact report and the values left behind. The rows on empty
// and blank lines show that the last key and value live on from line to line: in "hash 64", empty,
// "men 3" the empty line prints the hash size a second time. A clamped number is also reported as
// clamped, so "hash 0" prints 1 Mb.
TEST_F(SettingsFile, LineRules) {
    struct Case {
        const char* name;
        const char* ini;
        const char* report;  // after the "found" line
        std::uint32_t hash_entries;
        int men;
    } cases[] = {
        {"only hash", "hash 64\n", "Table hash size 64 Mb.\n", 1677721, 5},
        {"comment skipped even with a key", "#hash 64\n# men 3\nmen 4\n", "Bitbases men: 4\n", 838860, 4},
        {"later value wins, both printed", "hash 64\nhash 128\n",
         "Table hash size 64 Mb.\nTable hash size 128 Mb.\n", 3355443, 5},
        {"empty line repeats the key", "hash 64\n\nmen 3\n",
         "Table hash size 64 Mb.\nTable hash size 64 Mb.\nBitbases men: 3\n", 1677721, 3},
        {"blank line repeats the key", "men 3\n   \t\n", "Bitbases men: 3\nBitbases men: 3\n", 838860, 3},
        {"empty line first does nothing", "\nmen 3\n", "Bitbases men: 3\n", 838860, 3},
        {"unknown and wrongly cased keys ignored", "colour red\nHash 64\nmen 2\n", "Bitbases men: 2\n",
         838860, 2},
        {"key without value keeps the value", "hash 64\nhash\n",
         "Table hash size 64 Mb.\nTable hash size 64 Mb.\n", 1677721, 5},
        {"white space around a line ignored", "men 3\n \t men 4 \r\n", "Bitbases men: 3\nBitbases men: 4\n", 838860, 4},
        {"zero megabytes clamped", "hash 0\n", "Table hash size 1 Mb.\n", 26214, 5},
        {"huge megabytes clamped", "hash 99999999999999999999\n", "Table hash size 4095 Mb.\n", 107347968, 5},
        {"huge men clamped to the library's", "men 99999999999\n", "Bitbases men: 5\n", 838860, 5},
        {"negative men clamped to none", "men -99999999999999999999999\n", "Bitbases men: 0\n", 838860, 0},
        {"windows line ends", "hash 64\r\nmen 3\r\n", "Table hash size 64 Mb.\nBitbases men: 3\n", 1677721, 3},
        {"no line end at the end", "men 3", "Bitbases men: 3\n", 838860, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once for the whole table, so each row needs its own reset. Otherwise "men
        // 3" from one row would show up in the next, which expects the default 5.
        board_test::reset_settings();
        write(c.ini);
        EXPECT_EQ(load(), found_line() + c.report);
        EXPECT_EQ(settings.hash_entries, c.hash_entries);
        // No row names ecache, so it has to stay at the default 4 MB (4194304 / 16 = 262144). A
        // change here means that a line was stored under the wrong key.
        EXPECT_EQ(settings.ecache_entries, 262144u);
        EXPECT_EQ(settings.egbb_men, c.men);
    }
}

TEST_F(SettingsFile, LongLinesAreRefusedWhole) {
    // Longer than any setting: refused with one line, its rest never read as a line of its own.
    const std::string word(300, 'x');
    // The overlong line ends in " men 4" on purpose. If its tail were taken for a new line, the
    // report would gain "Bitbases men: 4" and the comparison below would fail.
    write(("mainbook " + word + " men 4\nmen 3\n").c_str());
    EXPECT_EQ(load(), found_line() + "Ini line too long, ignored: mainbook\nBitbases men: 3\n");
    EXPECT_EQ(std::string(settings.mainbook), "");
}

TEST(SettingsArguments, LongWordIsCut) {
    board_test::reset_settings();
    std::string word(300, 'y');
    const char* argv[] = {"brenvik", "ownbook", word.c_str()};
    scan_arguments(3, argv);
    // An argument that is too long is shortened to its first 255 characters, while the ini reader
    // drops such a line and leaves the setting alone.
    EXPECT_EQ(std::string(settings.ownbook), word.substr(0, 255));
    board_test::reset_settings();
}

// A keyword takes the next word as its value, whatever that word is. In "hash ownbook off" the
// word "ownbook" is read as a size without digits, so 0, clamped to 1 MB (26214 entries); "off" is
// then no keyword, and ownbook stays "on".
TEST(SettingsArguments, HashAndOwnbook) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::uint32_t hash_entries;
        const char* ownbook;
    } cases[] = {
        {"none", {"brenvik"}, 838860, "on"},
        {"hash 128", {"brenvik", "hash", "128"}, 3355443, "on"},
        {"ownbook off", {"brenvik", "ownbook", "off"}, 838860, "off"},
        {"both, any order", {"brenvik", "ownbook", "no", "hash", "64"}, 1677721, "no"},
        {"leading digits only", {"brenvik", "hash", "64mb"}, 1677721, "on"},
        {"no digits is 0, clamped", {"brenvik", "hash", "lots"}, 26214, "on"},
        {"keyword at the end ignored", {"brenvik", "hash"}, 838860, "on"},
        {"value is skipped", {"brenvik", "hash", "ownbook", "off"}, 26214, "on"},
        {"other arguments ignored", {"brenvik", "-x", "Hash", "64"}, 838860, "on"},
        {"overflow saturates", {"brenvik", "hash", "999999999999999999999"}, 107347968, "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board_test::reset_settings();
        // The vector has no null pointer after its last word, unlike the argv of main(). The count
        // alone ends the scan, which matters for the row where "hash" is the last word.
        scan_arguments(int(c.argv.size()), c.argv.data());
        EXPECT_EQ(settings.hash_entries, c.hash_entries);
        EXPECT_STREQ(settings.ownbook, c.ownbook);
    }
    board_test::reset_settings();
}

// Only the exact lower case word "on" turns the book on; "On", "onn" and an empty text all give 0.
TEST(SettingsArguments, UseBookFollowsOwnbook) {
    struct Case {
        const char* ownbook;
        int use_book;
    } cases[] = {{"on", 1}, {"off", 0}, {"On", 0}, {"onn", 0}, {"", 0}};
    for (const Case& c : cases) {
        board_test::reset_settings();
        // The text is stored directly, so the row tests derive_use_book() alone, without the ini
        // reader or the argument scan.
        std::snprintf(settings.ownbook, sizeof settings.ownbook, "%s", c.ownbook);
        derive_use_book();
        EXPECT_EQ(settings.use_book, c.use_book) << c.ownbook;
    }
    board_test::reset_settings();
}

TEST(SettingsArguments, OverrideIni) {
    board_test::reset_settings();
    std::string path = ::testing::TempDir() + "brenvik_override_test.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ownbook on\nhash 64\n", f);
    std::fclose(f);
    std::FILE* out = std::tmpfile();
    load_settings(path.c_str(), out);
    std::fclose(out);
    std::remove(path.c_str());
    const char* argv[] = {"brenvik", "ownbook", "off", "hash", "128"};
    scan_arguments(5, argv);
    // This has to come after the last source of ownbook. Run between the file and the arguments,
    // it would have seen "on" and left use_book at 1.
    derive_use_book();
    EXPECT_EQ(settings.hash_entries, 3355443u);
    EXPECT_EQ(settings.use_book, 0);
    board_test::reset_settings();
}
