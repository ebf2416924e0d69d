// The probing library on files written here: every load type answers the bytes of the file at
// the probed position's index, the cache stays within its size, probes from several threads
// agree, and the engine's arguments and scores are read and written as the interface says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitbases/endgame.h"
#include "bitbases/library/cache.h"
#include "bitbases/library/score.h"
#include "bitbases/library/tables.h"
#include "bitbases/packed.h"
#include "bitbases/table.h"
#include "bitbases/wdl.h"

using namespace bitbases;

namespace {

// The library's lines; its checking thread may say one while a test probes.
std::vector<std::string> said;
std::mutex said_lock;
std::atomic<int> lines_said{0};
void remember(const std::string& line) {
    std::lock_guard<std::mutex> hold(said_lock);
    said.push_back(line);
    ++lines_said;
}

// A file of the endgame whose byte at each offset is a function of the offset.
std::uint8_t byte_at(std::uint64_t offset) { return static_cast<std::uint8_t>((offset * 2654435761u) >> 13); }

// A folder of this process's own: CTest runs the tests of this file side by side.
std::string folder() {
    static const std::string made = [] {
        std::string pattern = ::testing::TempDir() + "egbb_library_XXXXXX";
        return mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }();
    return made;
}

// The fifty-move file's bytes differ from the distance to mate's: a probe of the wrong file shows.
constexpr std::uint8_t FIFTY_TWIST = 0x5a;

void write_file(const char* name, std::uint32_t encoding = ENCODING_DTM) {
    const Endgame& eg = *find_endgame(name);
    std::vector<std::uint8_t> values(2 * eg.positions);
    const std::uint8_t twist = encoding == ENCODING_FIFTY ? FIFTY_TWIST : 0;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = byte_at(i) ^ twist;
    const std::uint64_t counts[2][3] = {};
    const std::string path = folder() + (encoding == ENCODING_FIFTY ? fifty_file_name(eg) : file_name(eg));
    ASSERT_TRUE(write_table(path, make_header(eg, values.data(), 10, counts, encoding), values.data()));
}

// A random position of the endgame with its men in random order, or false when the squares
// drawn make none.
bool random_men(const Endgame& eg, std::mt19937_64& rng, ProbeMen& men, std::uint64_t& offset) {
    Placement p;
    p.king[0] = static_cast<int>(rng() % 64);
    p.king[1] = static_cast<int>(rng() % 64);
    for (int i = 0; i < eg.pieces; ++i) p.square[i] = static_cast<int>(rng() % 64);
    const std::uint64_t index = index_of(eg, p);
    if (index == UINT64_MAX) return false;
    men = ProbeMen{};
    men.side = static_cast<int>(rng() % 2);
    men.king[WHITE] = p.king[0];
    men.king[BLACK] = p.king[1];
    men.count = eg.pieces;
    const int first = static_cast<int>(rng() % static_cast<unsigned>(eg.pieces));
    for (int k = 0; k < eg.pieces; ++k) {
        const int i = (first + k) % eg.pieces;
        men.colour[k] = eg.colour[i];
        men.type[k] = eg.type[i];
        men.square[k] = p.square[i];
    }
    offset = static_cast<std::uint64_t>(men.side) * eg.positions + index;
    return true;
}

class LibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(folder().empty());
        for (const char* name : {"kqk", "kpk", "kqkr", "krpk"}) write_file(name);
        write_file("kqkr", ENCODING_FIFTY);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + folder() + "'").c_str()); }
    void SetUp() override { said.clear(); }
};

}  // namespace

TEST(BlockCacheTest, KeepsWithinItsSizeAndDropsTheLeastRecentlyUsed) {
    BlockCache cache;
    const std::size_t block = 1000;
    cache.configure(16 * 2 * block);  // two blocks per shard
    int reads = 0;
    const BlockCache::Fill fill = [&](std::uint32_t table, std::uint32_t b, std::vector<std::uint8_t>& out) {
        ++reads;
        if (table == 9) return false;  // a file that cannot be read
        out.assign(block, static_cast<std::uint8_t>(b + table));
        return true;
    };
    std::uint8_t v = 0;
    for (std::uint32_t b = 0; b < 200; ++b) {
        ASSERT_TRUE(cache.read(1, b, 5, &v, 1, fill));
        EXPECT_EQ(v, static_cast<std::uint8_t>(b + 1));
        // Block 0 is asked again and again: it stays while the others come and go.
        ASSERT_TRUE(cache.read(1, 0, 999, &v, 1, fill));
        EXPECT_LE(cache.bytes(), 16 * 2 * block);
    }
    EXPECT_EQ(reads, 200);
    EXPECT_EQ(cache.blocks(), 32u);
    EXPECT_FALSE(cache.read(9, 0, 0, &v, 1, fill));
    EXPECT_FALSE(cache.read(1, 0, block, &v, 1, fill)) << "past the block's end";
    // A cache of no size still keeps one block per shard.
    cache.configure(0);
    ASSERT_TRUE(cache.read(1, 3, 0, &v, 1, fill));
    ASSERT_TRUE(cache.read(1, 3, 1, &v, 1, fill));
    EXPECT_EQ(cache.blocks(), 1u);
}

TEST_F(LibraryTest, EveryLoadTypeAnswersTheFileBytes) {
    struct Case {
        int load_type;
        bool four_men_cached;  // read through the cache, not whole
    };
    for (Case c : {Case{LOAD_CACHED, true}, Case{LOAD_SMALL_WHOLE, false}, Case{LOAD_SMALL_AT_START, false},
                   Case{LOAD_ALL_WHOLE, false}, Case{-1, true}, Case{7, false}}) {
        SCOPED_TRACE(c.load_type);
        Tables tables;
        tables.set_say(remember);
        tables.load(folder(), 1 << 20, c.load_type);
        std::mt19937_64 rng(static_cast<std::uint64_t>(c.load_type + 10));
        for (const char* name : {"kqk", "kqkr", "krpk"}) {
            const Endgame& eg = *find_endgame(name);
            for (int n = 0; n < 2000; ++n) {
                ProbeMen men;
                std::uint64_t offset;
                if (!random_men(eg, rng, men, offset)) continue;
                const Answer a = tables.probe(men);
                ASSERT_TRUE(a.found) << name;
                ASSERT_EQ(a.value, byte_at(offset)) << name << " offset " << offset;
            }
        }
        EXPECT_EQ(tables.cache().blocks() > 0, c.four_men_cached);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "bitbases: no file for 141 of 145 endgames in " + folder() +
                               " (3 of 5 of 3 men, 28 of 30 of 4 men, 110 of 110 of 5 men); those endgames are not probed");
        said.clear();
    }
}

TEST_F(LibraryTest, LoadTypeTwoReadsTheSmallFilesAtLoad) {
    // A copy of the folder whose files go away after the load: only what was read answers.
    const std::string copy = folder().substr(0, folder().size() - 1) + "_copy/";
    for (int load_type : {LOAD_SMALL_AT_START, LOAD_CACHED}) {
        SCOPED_TRACE(load_type);
        ASSERT_EQ(std::system(("rm -rf '" + copy + "' && cp -r '" + folder() + "' '" + copy + "'").c_str()), 0);
        Tables tables;
        tables.set_say(remember);
        tables.load(copy, 1 << 20, load_type);
        ASSERT_EQ(std::system(("rm -rf '" + copy + "'").c_str()), 0);
        said.clear();
        ProbeMen men;
        men.king[WHITE] = 4;
        men.king[BLACK] = 60;
        men.count = 2;
        men.colour[0] = WHITE, men.type[0] = QUEEN, men.square[0] = 0;
        men.colour[1] = BLACK, men.type[1] = ROOK, men.square[1] = 63;
        const bool read_at_load = load_type == LOAD_SMALL_AT_START;
        EXPECT_EQ(tables.probe(men).found, read_at_load);
        EXPECT_EQ(said.size(), read_at_load ? 0u : 1u);
        if (!read_at_load) {
            EXPECT_EQ(said[0], "bitbases: " + copy + "kqkr.bvk: cannot be opened (No such file or directory); endgame kqkr is not probed");
        }
    }
}

// Large files are checked by the library's thread: their endgame answers nothing until the check
// is done, then the file's bytes; a damaged one never answers and is said once.
TEST_F(LibraryTest, LargeFilesAreCheckedInTheBackground) {
    const std::string copy = folder().substr(0, folder().size() - 1) + "_damaged/";
    ASSERT_EQ(std::system(("rm -rf '" + copy + "' && cp -r '" + folder() + "' '" + copy + "'").c_str()), 0);
    {
        // One byte of kqkr's data changed: its header still matches.
        std::FILE* f = std::fopen((copy + "kqkr.bvk").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 5000, SEEK_SET);
        const int c = std::fgetc(f);
        std::fseek(f, 5000, SEEK_SET);
        std::fputc(c ^ 1, f);
        std::fclose(f);
    }
    for (const std::string& where : {folder(), copy}) {
        SCOPED_TRACE(where);
        const bool damaged = where == copy;
        Tables tables;
        tables.set_say(remember);
        tables.set_background_bytes(1 << 20);  // kqkr (3.8 MB) and krpk, not kqk or kpk
        tables.load(where, 1 << 20, LOAD_CACHED);
        said.clear();
        const Endgame& kqkr = *find_endgame("kqkr");
        std::mt19937_64 rng(3);
        ProbeMen men;
        std::uint64_t offset;
        while (!random_men(kqkr, rng, men, offset)) {
        }
        bool found = false;
        lines_said = 0;
        for (int wait = 0; wait < 1000 && !found && lines_said == 0; ++wait) {
            const Answer a = tables.probe(men);
            found = a.found;
            if (found) {
                EXPECT_EQ(a.value, byte_at(offset));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_EQ(found, !damaged);
        std::lock_guard<std::mutex> hold(said_lock);
        ASSERT_EQ(said.size(), damaged ? 1u : 0u);
        if (damaged) {
            EXPECT_EQ(said[0], "bitbases: " + copy + "kqkr.bvk: data checksum mismatch; endgame kqkr is not probed");
        }
    }
    std::system(("rm -rf '" + copy + "'").c_str());
}

// A file changed after its check, with the file kept open (same inode): overwritten by another
// file, one block damaged, cut short. No answer may come from what changed: blocks read again are
// checked against the file as it was checked. A damaged block costs only its own positions, and
// the file's one line is said once. Probed from several threads, as the search does.
TEST_F(LibraryTest, AFileChangedAfterItsCheckGivesNoAnswerFromWhatChanged) {
    const std::string copy = folder().substr(0, folder().size() - 1) + "_changed/";
    const std::string other = folder().substr(0, folder().size() - 1) + "_other/";
    const Endgame& kqkr = *find_endgame("kqkr");
    struct Case {
        const char* name;
        std::string change;  // shell command run in the copy's folder
        // The blocks changed, [first, last]; the others keep answering (all changed: none need).
        std::uint64_t first, last;
    };
    const Case cases[] = {
        {"overwritten in place by another file", "cp '" + other + "kqkr.bvk' kqkr.bvk", 0, UINT64_MAX},
        {"one block damaged",
         "printf 'XY' | dd of=kqkr.bvk bs=1 seek=" + std::to_string(128 + 7 * BLOCK_BYTES + 300) +
             " conv=notrunc 2>/dev/null",
         7, 7},
        {"cut short", "truncate -s " + std::to_string(128 + 20 * BLOCK_BYTES) + " kqkr.bvk", 20, UINT64_MAX},
    };
    // The other file: the same endgame and size, other bytes, a header of its own.
    {
        ASSERT_EQ(std::system(("rm -rf '" + other + "' && mkdir -p '" + other + "'").c_str()), 0);
        std::vector<std::uint8_t> values(2 * kqkr.positions);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = byte_at(i) ^ 0x33;
        const std::uint64_t counts[2][3] = {};
        ASSERT_TRUE(write_table(other + "kqkr.bvk", make_header(kqkr, values.data(), 10, counts), values.data()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("rm -rf '" + copy + "' && cp -r '" + folder() + "' '" + copy + "'").c_str()), 0);
        Tables tables;
        tables.set_say(remember);
        // Far smaller than the file: blocks are dropped and read again.
        tables.load(copy, 256 * 1024, LOAD_CACHED);
        said.clear();
        std::mt19937_64 rng(11);
        for (int n = 0; n < 2000; ++n) {
            ProbeMen men;
            std::uint64_t offset;
            if (!random_men(kqkr, rng, men, offset)) continue;
            const Answer a = tables.probe(men);
            ASSERT_TRUE(a.found);
            ASSERT_EQ(a.value, byte_at(offset));
        }
        ASSERT_EQ(std::system(("cd '" + copy + "' && " + c.change).c_str()), 0);
        std::atomic<int> wrong{0}, missing{0}, missing_elsewhere{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                std::mt19937_64 mine(static_cast<std::uint64_t>(100 + t));
                for (int n = 0; n < 5000; ++n) {
                    ProbeMen men;
                    std::uint64_t offset;
                    if (!random_men(kqkr, mine, men, offset)) continue;
                    const Answer a = tables.probe(men);
                    const std::uint64_t block = offset / BLOCK_BYTES;
                    if (!a.found) {
                        ++missing;
                        if (block < c.first || block > c.last) ++missing_elsewhere;
                    } else if (a.value != byte_at(offset)) {
                        ++wrong;
                    }
                }
            });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(missing, 0);
        EXPECT_EQ(missing_elsewhere, 0);
        std::lock_guard<std::mutex> hold(said_lock);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("bitbases: " + copy + "kqkr.bvk: block "), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("no longer matches the file as checked"), std::string::npos) << said[0];
    }
    std::system(("rm -rf '" + copy + "' '" + other + "'").c_str());
}

// A name that is no regular file, or a file that is not the one its name says, is refused with
// a line that says what is wrong, at the load and at the first probe alike; a pipe is never
// waited on, and none of them counts as a missing file.
// Packed files (format version 2) beside plain ones: every load type answers the plain file's
// bytes from the first probe, even where a plain file of the size would be checked in the
// background first; a damaged block costs only its own positions and one line, a damaged index
// the file.
TEST_F(LibraryTest, PackedFilesAnswerFromTheFirstProbeAndLoseOnlyADamagedBlock) {
    if (!packed_supported()) GTEST_SKIP() << "built without libzstd";
    const std::string packed = folder().substr(0, folder().size() - 1) + "_packed/";
    ASSERT_EQ(std::system(("rm -rf '" + packed + "' && mkdir -p '" + packed + "'").c_str()), 0);
    for (const char* name : {"kqk", "kpk", "kqkr", "krpk"}) {
        Table plain;
        ASSERT_TRUE(plain.load(folder() + name + ".bvk", *find_endgame(name))) << plain.error();
        // Small blocks: the files here are a few megabytes.
        ASSERT_EQ(write_packed(packed + name + ".bvk", *find_endgame(name), plain.header(), plain.values().data(),
                               4096, 3),
                  "");
    }
    const Endgame& kqkr = *find_endgame("kqkr");
    // Where block 5's compressed bytes lie.
    std::FILE* file = std::fopen((packed + "kqkr.bvk").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Header header;
    ASSERT_EQ(std::fread(&header, sizeof header, 1, file), 1u);
    std::fseek(file, 0, SEEK_END);
    const auto size = static_cast<std::uint64_t>(std::ftell(file));
    PackedIndex index;
    ASSERT_EQ(read_packed_index(file, header, size, index), "");
    std::fclose(file);
    const std::uint32_t damaged = 5;
    const std::string damage = "printf 'XY' | dd of='" + packed + "kqkr.bvk' bs=1 seek=" +
                               std::to_string(index.data_start + index.start(damaged) + 3) +
                               " conv=notrunc 2>/dev/null";

    struct Case {
        const char* name;
        int load_type;
        bool damaged;
    };
    for (const Case c : {Case{"cached", LOAD_CACHED, false}, Case{"whole", LOAD_ALL_WHOLE, false},
                         Case{"cached, one block damaged", LOAD_CACHED, true},
                         Case{"whole, one block damaged", LOAD_ALL_WHOLE, true}}) {
        SCOPED_TRACE(c.name);
        if (c.damaged) ASSERT_EQ(std::system(damage.c_str()), 0);
        Tables tables;
        tables.set_say(remember);
        tables.set_background_bytes(0);  // a plain file would wait for the checking thread
        tables.load(packed, 64 * 1024, c.load_type);
        said.clear();
        std::mt19937_64 rng(5);
        if (c.load_type == LOAD_ALL_WHOLE) {
            // Read whole by the checking thread: answered once it is done.
            ProbeMen men;
            std::uint64_t offset;
            while (!random_men(kqkr, rng, men, offset) || offset / index.block_bytes == damaged) {
            }
            for (int wait = 0; wait < 1000 && !tables.probe(men).found; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        int answered = 0, missing = 0;
        for (int n = 0; n < 20000; ++n) {
            ProbeMen men;
            std::uint64_t offset;
            if (!random_men(kqkr, rng, men, offset)) continue;
            const Answer a = tables.probe(men);
            if (c.damaged && offset / index.block_bytes == damaged) {
                EXPECT_FALSE(a.found);
                ++missing;
                continue;
            }
            ASSERT_TRUE(a.found) << "probe " << n;
            ASSERT_EQ(a.value, byte_at(offset));
            ++answered;
        }
        EXPECT_GT(answered, 10000);
        if (!c.damaged) {
            EXPECT_TRUE(said.empty()) << said[0];
            continue;
        }
        EXPECT_GT(missing, 0);
        std::lock_guard<std::mutex> hold(said_lock);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "bitbases: " + packed + "kqkr.bvk: block " + std::to_string(damaged) +
                               " does not match its checksum (damaged); endgame kqkr is not probed in the blocks "
                               "that do not match");
    }
    // A damaged index: the file is refused at its first probe, said with why.
    ASSERT_EQ(std::system(("printf 'Z' | dd of='" + packed + "kqkr.bvk' bs=1 seek=" +
                           std::to_string(sizeof(Header) + 8 + 4 * 3) + " conv=notrunc 2>/dev/null")
                              .c_str()),
              0);
    Tables tables;
    tables.set_say(remember);
    said.clear();
    tables.load(packed, 64 * 1024, LOAD_CACHED);
    std::mt19937_64 rng(6);
    ProbeMen men;
    std::uint64_t offset;
    while (!random_men(kqkr, rng, men, offset)) {
    }
    EXPECT_FALSE(tables.probe(men).found);
    bool refused = false;
    for (const std::string& line : said)
        refused = refused || line == "bitbases: " + packed + "kqkr.bvk: index checksum mismatch; endgame kqkr is not probed";
    EXPECT_TRUE(refused) << (said.empty() ? std::string() : said.back());
    std::system(("rm -rf '" + packed + "'").c_str());
}

// A win/draw/loss file answers from its first probe. A damaged page gives its positions from the
// distance files, said in one line, while the rest of the file keeps answering; a file refused
// leaves every answer to the distance files.
TEST_F(LibraryTest, WinDrawLossFilesAnswerAndADamagedPageFallsBackToTheDistanceFiles) {
    const std::string where = folder().substr(0, folder().size() - 1) + "_wdl/";
    ASSERT_EQ(std::system(("rm -rf '" + where + "' && cp -r '" + folder() + "' '" + where + "'").c_str()), 0);
    const Endgame& kqkr = *find_endgame("kqkr");
    Table dtm, fifty;
    ASSERT_TRUE(dtm.load(where + "kqkr.bvk", kqkr)) << dtm.error();
    ASSERT_TRUE(fifty.load(where + "kqkr.bvz", kqkr, ENCODING_FIFTY)) << fifty.error();
    const std::uint64_t total = 2 * kqkr.positions;
    std::vector<std::uint8_t> values(total);
    wdl_values(kqkr, dtm.values().data(), values.data(), 0, total);
    wdl_apply_fifty(fifty.values().data(), values.data(), 0, total);
    const std::string path = where + "kqkr.bvw";
    ASSERT_EQ(write_wdl(path, kqkr, dtm.header(), values.data()), "");

    // Positions, each with what the distance files say.
    struct Probe {
        ProbeMen men;
        std::uint64_t offset;
        int distance;  // the distance files' value
        bool quiet;    // the side to move has no capture
    };
    std::vector<Probe> probes;
    std::mt19937_64 rng(11);
    while (probes.size() < 20000) {
        Probe p;
        if (!random_men(kqkr, rng, p.men, p.offset)) continue;
        std::uint64_t occupied = (1ull << p.men.king[WHITE]) | (1ull << p.men.king[BLACK]);
        for (int i = 0; i < p.men.count; ++i) occupied |= 1ull << p.men.square[i];
        if (king_en_prise(p.men, occupied)) continue;
        const std::uint8_t d = byte_at(p.offset);
        p.distance = is_win(d) || is_loss(d) ? int{wdl_of_fifty(byte_at(p.offset) ^ FIFTY_TWIST)} : int{WDL_DRAW};
        ProbeMen after[MAX_CAPTURES];
        p.quiet = captures(p.men, after) == 0;
        probes.push_back(p);
    }
    const auto answers = [&](std::vector<int>& out) {
        Tables tables;
        tables.set_say(remember);
        tables.load(where, 1 << 20, LOAD_CACHED);
        said.clear();
        out.clear();
        for (const Probe& p : probes) out.push_back(tables.probe_wdl(p.men));
    };
    std::vector<int> sound, damaged;
    answers(sound);
    EXPECT_TRUE(said.empty()) << said[0];
    int quiet = 0;
    for (std::size_t i = 0; i < probes.size(); ++i)
        if (probes[i].quiet) {
            ASSERT_EQ(sound[i], values[probes[i].offset]) << "probe " << i;
            ++quiet;
        }
    EXPECT_GT(quiet, 5000);

    const auto flip = [&](long at) {
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        std::fseek(file, at, at < 0 ? SEEK_END : SEEK_SET);
        const int byte = std::fgetc(file);
        std::fseek(file, at, at < 0 ? SEEK_END : SEEK_SET);
        std::fputc(byte ^ 0x21, file);
        std::fclose(file);
    };
    flip(-3);  // in the last page
    answers(damaged);
    int moved = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        if (damaged[i] == sound[i]) continue;
        ASSERT_EQ(damaged[i], probes[i].distance) << "probe " << i;
        ++moved;
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, static_cast<int>(probes.size()) / 2);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].substr(0, said[0].find(':', 12)), "bitbases: " + path);
    EXPECT_NE(said[0].find("do not match their checksum (damaged); endgame kqkr is probed from its distance files"),
              std::string::npos)
        << said[0];

    flip(sizeof(Header) + 40);  // in the index: the file is refused
    answers(damaged);
    for (std::size_t i = 0; i < probes.size(); ++i) ASSERT_EQ(damaged[i], probes[i].distance) << "probe " << i;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "bitbases: " + path + ": index checksum mismatch; endgame kqkr is probed from its distance files");
    std::system(("rm -rf '" + where + "'").c_str());
}

TEST_F(LibraryTest, NamesThatAreNotTheFileAreRefusedSayingWhy) {
    const std::string where = folder().substr(0, folder().size() - 1) + "_odd/";
    const std::string path = where + "kqkr.bvk";
    struct Case {
        const char* name;
        const char* make;  // a shell command that puts it under path ($P)
        std::string why;
    };
    const Case cases[] = {
        {"pipe", "mkfifo \"$P\"", "is not a regular file (a pipe)"},
        {"folder", "mkdir \"$P\"", "is not a regular file (a folder)"},
        {"link to /dev/zero", "ln -s /dev/zero \"$P\"", "is not a regular file (a device)"},
        {"link to itself", "ln -s kqkr.bvk \"$P\"", "cannot be opened (Too many levels of symbolic links)"},
        {"fifty-move file", "cp \"$P.fifty\" \"$P\"", "holds a fifty-move file, expected a distance-to-mate file"},
    };
    for (const Case& c : cases) {
        for (const bool at_load : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (at_load ? ", at the load" : ", at the first probe"));
            ASSERT_EQ(std::system(("rm -rf '" + where + "' && mkdir '" + where + "' && cp '" + folder() + "kqkr.bvk' '" +
                                   folder() + "kqk.bvk' '" + where + "' && cp '" + folder() + "kqkr.bvz' '" + path +
                                   ".fifty'")
                                      .c_str()),
                      0);
            const std::string make = "P='" + path + "'; rm -f \"$P\"; " + c.make;
            if (at_load) {
                ASSERT_EQ(std::system(make.c_str()), 0);
            }
            said.clear();
            Tables tables;
            tables.set_say(remember);
            tables.load(where, 1 << 20, LOAD_CACHED);
            if (!at_load) {
                ASSERT_EQ(std::system(make.c_str()), 0);
            }
            ProbeMen men;
            ASSERT_TRUE(men_of_probe(0, 4, 60, 2, 0, 9, 63, 0, 0, men));
            EXPECT_FALSE(tables.probe(men).found);
            ASSERT_TRUE(men_of_probe(0, 4, 60, 2, 0, 0, 0, 0, 0, men));
            EXPECT_TRUE(tables.probe(men).found) << "kqk beside it";
            std::vector<std::string> lines = {
                "bitbases: no file for 143 of 145 endgames in " + where +
                    " (4 of 5 of 3 men, 29 of 30 of 4 men, 110 of 110 of 5 men); those endgames are not probed",
                "bitbases: " + path + ": " + c.why + "; endgame kqkr is not probed"};
            std::vector<std::string> seen = said;
            std::sort(seen.begin(), seen.end());
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(seen, lines);
        }
    }
    std::system(("rm -rf '" + where + "'").c_str());
}

TEST_F(LibraryTest, ThreadsProbingAtOnceGetTheFileBytes) {
    Tables tables;
    tables.set_say(remember);
    // A cache far smaller than the files: blocks are read and dropped all the time.
    tables.load(folder(), 256 * 1024, LOAD_CACHED);
    const char* names[] = {"kqkr", "krpk", "kpk"};
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937_64 rng(static_cast<std::uint64_t>(t));
            for (int n = 0; n < 20000; ++n) {
                const Endgame& eg = *find_endgame(names[n % 3]);
                ProbeMen men;
                std::uint64_t offset;
                if (!random_men(eg, rng, men, offset)) continue;
                const Answer a = tables.probe(men);
                if (!a.found || a.value != byte_at(offset)) ++wrong[static_cast<std::size_t>(t)];
                // kqkr's fifty-move file through the same cache; the others have none.
                const Answer f = tables.probe_fifty(men);
                if (f.found != (n % 3 == 0) || (f.found && f.value != (byte_at(offset) ^ FIFTY_TWIST)))
                    ++wrong[static_cast<std::size_t>(t)];
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
    EXPECT_LE(tables.cache().bytes(), 256u * 1024 + 16 * BLOCK_BYTES);
}

TEST(ProbeArguments, AreReadAsTheEngineGivesThem) {
    struct Case {
        const char* name;
        int args[9];
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"king e1, king e8, White rook a1", {0, 4, 60, 3, 0, 0, 0, 0, 0}, true, 1},
        {"Black to move, Black pawn and White queen", {1, 4, 60, 12, 8, 2, 63, 0, 0}, true, 2},
        {"a gap between pieces", {0, 4, 60, 3, 0, 0, 0, 11, 20}, true, 2},
        {"player 2", {2, 4, 60, 3, 0, 0, 0, 0, 0}, false, 0},
        {"king off the board", {0, 64, 60, 0, 0, 0, 0, 0, 0}, false, 0},
        {"kings on one square", {0, 4, 4, 0, 0, 0, 0, 0, 0}, false, 0},
        {"a piece on a king", {0, 4, 60, 3, 4, 0, 0, 0, 0}, false, 0},
        {"two pieces on one square", {0, 4, 60, 3, 0, 9, 0, 0, 0}, false, 0},
        {"code 7, no piece of ours", {0, 4, 60, 7, 0, 0, 0, 0, 0}, false, 0},
        {"code 1, a king", {0, 4, 60, 1, 0, 0, 0, 0, 0}, false, 0},
        {"square -1", {0, 4, 60, 3, -1, 0, 0, 0, 0}, false, 0},
        // The side not to move in check: no position (its last move left its king attacked).
        {"queen h2 checks king h6, White to move", {0, 28, 47, 10, 2, 2, 15, 0, 0}, false, 0},
        {"the same, Black to move", {1, 28, 47, 10, 2, 2, 15, 0, 0}, true, 2},
        {"queen h2, king h6, a bishop between on h4", {0, 28, 47, 10, 31, 2, 15, 0, 0}, true, 2},
        {"queen h2, king h6, own king between on h4", {0, 31, 47, 2, 15, 0, 0, 0, 0}, true, 1},
        {"Black rook a8 checks king e8 along the rank", {1, 60, 0, 9, 56, 0, 0, 0, 0}, false, 0},
        {"Black bishop h7 checks king b1 over the long diagonal", {1, 1, 40, 10, 55, 0, 0, 0, 0}, false, 0},
        {"Black bishop h8 and king a2: no diagonal across the board's edge", {1, 8, 40, 10, 63, 0, 0, 0, 0}, true, 1},
        {"White knight f7 checks king h8", {0, 4, 63, 5, 53, 0, 0, 0, 0}, false, 0},
        {"White knight f6 and king h8: not a knight's step", {0, 4, 63, 5, 45, 0, 0, 0, 0}, true, 1},
        {"White pawn g7 checks king h8", {0, 4, 63, 6, 54, 0, 0, 0, 0}, false, 0},
        {"Black pawn b2 checks king a1", {1, 0, 60, 12, 9, 0, 0, 0, 0}, false, 0},
        {"White pawn b2 and king a1 of Black: a pawn attacks forward only", {0, 4, 0, 6, 9, 0, 0, 0, 0}, true, 1},
        {"White pawn a7 and king a8: straight ahead is no attack", {0, 4, 56, 6, 48, 0, 0, 0, 0}, true, 1},
        {"Black queen d1 checks White king d8, White's rook elsewhere", {1, 59, 20, 3, 0, 8, 3, 0, 0}, false, 0},
        {"a piece of the side not to move that gives check", {1, 4, 60, 3, 56, 0, 0, 0, 0}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeMen men;
        const int* a = c.args;
        ASSERT_EQ(men_of_probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], men), c.ok);
        if (c.ok) {
            EXPECT_EQ(men.count, c.count);
            EXPECT_EQ(men.side, a[0]);
        }
    }
    ProbeMen men;
    ASSERT_TRUE(men_of_probe(0, 4, 60, 0, 0, 0, 0, 0, 0, men));
    EXPECT_EQ(bare_kings_score(men), 0);
    ASSERT_TRUE(men_of_probe(0, 4, 12, 0, 0, 0, 0, 0, 0, men));
    EXPECT_EQ(bare_kings_score(men), NOT_FOUND) << "kings side by side";
}

TEST(Scores, AreExactMateScoresAndZeroForADraw) {
    EXPECT_EQ(score_of_value(DRAW), 0);
    EXPECT_EQ(score_of_value(win_in(1)), MATE - 1);
    EXPECT_EQ(score_of_value(win_in(30)), MATE - 59);
    EXPECT_EQ(score_of_value(win_in(MAX_WIN_MOVES)), MATE - 253);
    EXPECT_EQ(score_of_value(loss_in(0)), -MATE);
    EXPECT_EQ(score_of_value(loss_in(2)), -(MATE - 4));
    EXPECT_EQ(score_of(Answer{}), NOT_FOUND);
    EXPECT_EQ(score_of(Answer{true, win_in(3)}), MATE - 5);
}

TEST(FiftyMoveFiles, AnswerBesideTheLongMatesAndAreRefusedWhenDamaged) {
    const std::string where = folder().substr(0, folder().size() - 1) + "_fifty/";
    ASSERT_EQ(std::system(("rm -rf '" + where + "' && mkdir -p '" + where + "'").c_str()), 0);
    const std::uint64_t counts[2][3] = {};
    // kqkr with long mates and its fifty-move file, krpk with long mates and none, kqk short.
    const auto write = [&](const char* name, std::uint32_t longest, std::uint32_t encoding, std::uint8_t twist) {
        const Endgame& eg = *find_endgame(name);
        std::vector<std::uint8_t> values(2 * eg.positions);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = byte_at(i) ^ twist;
        const std::string path = where + (encoding == ENCODING_DTM ? file_name(eg) : fifty_file_name(eg));
        ASSERT_TRUE(write_table(path, make_header(eg, values.data(), longest, counts, encoding), values.data()));
    };
    write("kqkr", 60, ENCODING_DTM, 0);
    write("kqkr", 90, ENCODING_FIFTY, FIFTY_TWIST);
    write("krpk", 51, ENCODING_DTM, 0);
    write("kqk", 10, ENCODING_DTM, 0);
    Tables tables;
    tables.set_say(remember);
    said.clear();
    tables.load(where, 1 << 20, LOAD_CACHED);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "bitbases: no fifty-move file for krpk in " + where +
                           "; their mates are longer than fifty moves, and a win there may be drawn by the "
                           "fifty-move rule");
    std::mt19937_64 rng(7);
    struct Case {
        const char* name;
        bool fifty;  // has a fifty-move file
    };
    for (Case c : {Case{"kqkr", true}, Case{"krpk", false}, Case{"kqk", false}}) {
        SCOPED_TRACE(c.name);
        const Endgame& eg = *find_endgame(c.name);
        for (int found = 0; found < 200;) {
            ProbeMen men;
            std::uint64_t offset;
            if (!random_men(eg, rng, men, offset)) continue;
            ++found;
            const Answer dtm = tables.probe(men), fifty = tables.probe_fifty(men);
            ASSERT_TRUE(dtm.found);
            EXPECT_EQ(dtm.value, byte_at(offset));
            ASSERT_EQ(fifty.found, c.fifty);
            if (c.fifty) {
                EXPECT_EQ(fifty.value, byte_at(offset) ^ FIFTY_TWIST);
            }
        }
    }
    // A damaged fifty-move file: refused with its message; the distance to mate still answers.
    {
        std::FILE* f = std::fopen((where + "kqkr.bvz").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 1000, SEEK_SET);
        std::fputc(std::fgetc(f) ^ 1, f);
        std::fclose(f);
    }
    said.clear();
    tables.load(where, 1 << 20, LOAD_CACHED);
    ProbeMen men;
    std::uint64_t offset;
    while (!random_men(*find_endgame("kqkr"), rng, men, offset)) {}
    EXPECT_FALSE(tables.probe_fifty(men).found);
    EXPECT_TRUE(tables.probe(men).found);
    ASSERT_EQ(said.size(), 3u);  // the two lines of the load, then the refusal
    EXPECT_EQ(said[2], "bitbases: " + where + "kqkr.bvz: data checksum mismatch; endgame kqkr is probed without the fifty-move rule");
    std::system(("rm -rf '" + where + "'").c_str());
}

TEST(FiftyMoveFiles, AnswersAreTheEngineScores) {
    struct Case {
        Answer answer;
        int score;
    };
    const Case cases[] = {
        {{false, 0}, NOT_FOUND},
        {{true, DRAW}, 0},
        {{true, fifty_win_in(1)}, FIFTY_SCORE + 1},
        {{true, fifty_win_in(100)}, FIFTY_SCORE + 100},
        {{true, fifty_loss_in(0)}, -FIFTY_SCORE},
        {{true, fifty_loss_in(100)}, -(FIFTY_SCORE + 100)},
        {{true, FIFTY_CURSED_WIN}, 0},
        {{true, FIFTY_BLESSED_LOSS}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fifty_score_of(c.answer), c.score) << int{c.answer.value};
}
