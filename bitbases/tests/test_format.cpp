// The index map and the file checks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <random>

#include "bitbases/endgame.h"
#include "bitbases/table.h"
#include "bitbases/wdl.h"

using namespace bitbases;

namespace {

// Squares count from a1 = 0 along each rank, so "e1" gives 0 * 8 + 4 = 4 and "a8" gives 7 * 8 + 0
// = 56. The string must hold a lower-case file letter and then a rank digit, as neither is
// checked.
int sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

}  // namespace

TEST(Catalogue, HoldsEveryEndgameOfThreeToFiveMenInDependencyOrder) {
    const auto& all = all_endgames();
    // Indexed directly by men(), so the highest count it can take is five.
    int by_men[6] = {};
    for (const auto& eg : all) ++by_men[eg.men()];
    // With five kinds of piece besides the king, three men give 5 endgames. Four men give 15 pairs
    // on one side plus 15 unordered one-against-one matchings, 30. Five men give 35 triples plus
    // 15 * 5 two-against-one, 110.
    EXPECT_EQ(by_men[3], 5);
    EXPECT_EQ(by_men[4], 30);
    EXPECT_EQ(by_men[5], 110);
    for (const char* name : {"kqk", "kpk", "kbnk", "kqkr", "kpkp", "krpkr", "kqpkq", "kbbkn", "kpppk"})
        EXPECT_NE(find_endgame(name), nullptr) << name;
    EXPECT_EQ(find_endgame("krkq"), nullptr);  // kept as kqkr
    // Without pawns the two kings have 462 placements once symmetric ones are merged. With pawns
    // only the left-right mirror is left, so the factor for the kings grows to 2048. Each further
    // piece multiplies by 64, a pawn by 48.
    EXPECT_EQ(find_endgame("kqk")->positions, 462u * 64);
    EXPECT_EQ(find_endgame("kpk")->positions, 2048u * 48);
    EXPECT_EQ(find_endgame("krpkr")->positions, 2048u * 64 * 48 * 64);
    // A promotion or a capture leads to an endgame listed earlier.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            // A capture lowers the piece count; a promotion without one keeps it and lowers the
            // pawn count. Ordering by pieces and then pawns therefore puts both results earlier.
            // Equal pawn counts may stand in either order, since neither endgame can turn into the
            // other.
            bool fewer = all[j].pieces < all[i].pieces ||
                         (all[j].pieces == all[i].pieces && all[j].pawn_count() <= all[i].pawn_count());
            EXPECT_TRUE(fewer) << all[j].name << " before " << all[i].name;
        }
}

// Every index that holds a position reads back to itself; the eight symmetric images of a
// pawnless position (two for pawns) share its index.
TEST(Index, RoundTripsAndMapsSymmetricImagesToOneEntry) {
    // The fixed seed draws the same indices in each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (const char* name : {"kqk", "kpk", "kbnk", "kpkp", "krpkr", "kqrkb"}) {
        const Endgame& eg = *find_endgame(name);
        int held = 0;
        for (int n = 0; n < 20000; ++n) {
            std::uint64_t i = rng() % eg.positions;
            Placement p;
            if (!placement_of(eg, i, p)) {
                // placement_of has refused the index, so placement_at supplies the raw men.
                // Looking those up must give another index or none, otherwise two functions would
                // disagree on which index owns the position.
                placement_at(eg, i, p);  // no position, or another index holds it
                ASSERT_NE(index_of(eg, p), i) << name;
                continue;
            }
            ++held;
            ASSERT_EQ(index_of(eg, p), i);
            // Moves both kings and the pieces by the same square map and looks the result up. It
            // works on a copy, so p stays as drawn for the next map.
            auto image = [&](int (*f)(int)) {
                Placement q = p;
                q.king[0] = f(q.king[0]);
                q.king[1] = f(q.king[1]);
                for (int k = 0; k < eg.pieces; ++k) q.square[k] = f(q.square[k]);
                return index_of(eg, q);
            };
            // Mirrors the files, a1 (0) to h1 (7). Ranks are untouched, so this holds with pawns
            // too.
            EXPECT_EQ(image([](int s) { return s ^ 7; }), i) << name;
            if (!eg.pawns) {
                // Mirrors the ranks, a1 (0) to a8 (56). A pawn would then move the wrong way,
                // hence the test for pawnless endgames.
                EXPECT_EQ(image([](int s) { return s ^ 56; }), i) << name;
                // Swaps file and rank across the a1-h8 diagonal: b1 (1) becomes 8, which is a2.
                EXPECT_EQ(image([](int s) { return (s & 7) << 3 | s >> 3; }), i) << name;
                // Mirrors across the other diagonal: b1 (1) becomes 6 * 8 + 7 = 55, which is h7.
                EXPECT_EQ(image([](int s) { return (7 - (s & 7)) << 3 | (7 - (s >> 3)); }), i) << name;
            }
        }
        // Guards against an empty success: if placement_of refused nearly everything, the checks
        // above would hardly run.
        EXPECT_GT(held, 5000) << name;
    }
}

// Each placement breaks one rule while the rest of it is sound, so a refusal can be put down to
// that rule. UINT64_MAX is the answer for no index.
TEST(Index, RefusesPlacementsThatAreNoPosition) {
    const Endgame& krk = *find_endgame("krk");
    Placement p;
    p.king[0] = sq("e1");
    p.king[1] = sq("e2");  // kings side by side
    p.square[0] = sq("a1");
    EXPECT_EQ(index_of(krk, p), UINT64_MAX);
    // The kings are moved apart first, leaving the rook on the king's square as the sole fault.
    p.king[1] = sq("e8");
    p.square[0] = sq("e8");  // shared square
    EXPECT_EQ(index_of(krk, p), UINT64_MAX);
    const Endgame& kpk = *find_endgame("kpk");
    // The kings still stand on e1 and e8 and a8 is free, so only the pawn's rank can cause the
    // refusal.
    p.square[0] = sq("a8");  // pawn on the last rank
    EXPECT_EQ(index_of(kpk, p), UINT64_MAX);
}

// The probe's men are put in the file's slots; Black as the stronger side is read colour-flipped.
TEST(Locate, FindsTheFileSideAndIndex) {
    ProbeMen men;
    men.side = BLACK;
    men.king[WHITE] = sq("e1");
    men.king[BLACK] = sq("e8");
    men.count = 2;
    // The men are given with the weaker side's rook first, so locate has to reorder them as well
    // as flip the colours: the queen belongs in slot 0 and the rook in slot 1.
    men.colour[0] = WHITE, men.type[0] = ROOK, men.square[0] = sq("a1");
    men.colour[1] = BLACK, men.type[1] = QUEEN, men.square[1] = sq("d8");
    Location at;
    ASSERT_TRUE(locate(men, at));
    EXPECT_EQ(at.endgame->name, "kqkr");
    // Black is to move in the probe, but the flip makes Black the file's White, so the side to
    // move flips too.
    EXPECT_EQ(at.side, WHITE);
    Placement p;
    p.king[0] = sq("e1");  // Black's king, ranks mirrored
    p.king[1] = sq("e8");
    p.square[0] = sq("d1");
    p.square[1] = sq("a8");
    EXPECT_EQ(at.index, index_of(*at.endgame, p));

    men.count = 0;
    EXPECT_FALSE(locate(men, at));  // two kings alone
    int colour, type;
    // Codes 2 to 6 are White's queen to pawn and 8 to 12 Black's, so 12 is the black pawn. The
    // codes just below each range, 1 and 7, are refused.
    EXPECT_TRUE(piece_of_code(12, colour, type));
    EXPECT_EQ(colour, BLACK);
    EXPECT_EQ(type, PAWN);
    EXPECT_FALSE(piece_of_code(7, colour, type));
    EXPECT_FALSE(piece_of_code(1, colour, type));
}

// A file is read only when everything in it matches.
// Every endgame's men, in any order and either colour orientation, find its file; the flipped
// orientation is read flipped unless both sides are equal.
TEST(Locate, ResolvesEveryEndgameInBothOrientations) {
    for (const Endgame& eg : all_endgames())
        for (int flipped = 0; flipped < 2; ++flipped) {
            int colour[MAX_PIECES], type[MAX_PIECES], slot_of[MAX_PIECES];
            for (int i = 0; i < eg.pieces; ++i) {
                int from = eg.pieces - 1 - i;  // reversed order
                // The XOR swaps the colours when flipped is 1, which relies on WHITE and BLACK
                // being 0 and 1.
                colour[i] = eg.colour[from] ^ flipped;
                type[i] = eg.type[from];
            }
            const Endgame* found = nullptr;
            bool flip = false;
            ASSERT_TRUE(resolve_men(eg.pieces, colour, type, found, flip, slot_of)) << eg.name;
            EXPECT_EQ(found, &eg) << eg.name;
            int black[MAX_PIECES] = {}, nb = 0;
            for (int i = 0; i < eg.pieces; ++i)
                if (eg.colour[i] == BLACK) black[nb++] = eg.type[i];
            // Compares Black's types with the first slots, where White's stand. In an endgame such
            // as kqkq both lists are a lone queen, so the flipped men match the file as they are
            // and no flip is expected. For kqkr the rook differs from the queen, so a flip is.
            bool equal_sides = 2 * nb == eg.pieces &&
                               std::equal(black, black + nb, eg.type);
            EXPECT_EQ(flip, flipped && !equal_sides) << eg.name;
            for (int i = 0; i < eg.pieces; ++i) {
                // slot_of leads from the caller's order to the file's. Types must agree as they
                // are, colours after undoing the flip.
                EXPECT_EQ(eg.type[slot_of[i]], type[i]) << eg.name;
                EXPECT_EQ(eg.colour[slot_of[i]], colour[i] ^ (flip ? 1 : 0)) << eg.name;
            }
        }
}

// Writes one good file, then loads it under a wrong endgame and loads altered copies of it,
// checking that each refusal gives its own reason.
TEST(Table, RefusesEveryDamagedFile) {
    const Endgame& kqk = *find_endgame("kqk");
    // One value per position for each side to move, White's half first. That is why Black's value
    // 5 is looked for at kqk.positions + 5 below.
    std::vector<std::uint8_t> values(2 * kqk.positions);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i * 31);
    std::uint64_t counts[2][3] = {};
    Header h = make_header(kqk, values.data(), 10, counts);
    std::string path = ::testing::TempDir() + "kqk.bvk";
    ASSERT_TRUE(write_table(path, h, values.data()));
    Table t;
    ASSERT_TRUE(t.load(path, kqk)) << t.error();
    EXPECT_EQ(t.value(BLACK, 5), values[kqk.positions + 5]);
    EXPECT_FALSE(t.load(path, *find_endgame("krk")));
    EXPECT_NE(t.error().find("holds endgame kqk"), std::string::npos) << t.error();

    // Changes a copy, either cut to `at` bytes or with the lowest bit of byte `at` flipped, and
    // returns the load error. A copy that loads gives an empty string, which contains none of the
    // expected words, so the expectation fails.
    auto damaged = [&](std::size_t at, bool truncate) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (truncate) bytes.resize(at);
        else bytes[at] = static_cast<char>(bytes[at] ^ 1);
        std::string bad = path + ".bad";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the load below.
        std::ofstream(bad, std::ios::binary) << bytes;
        Table u;
        bool ok = u.load(bad, kqk);
        std::remove(bad.c_str());
        return ok ? std::string() : u.error();
    };
    EXPECT_NE(damaged(200, false).find("data checksum"), std::string::npos);
    EXPECT_NE(damaged(20, false).find("header checksum"), std::string::npos);
    // 1000 bytes hold the whole header but not the values, so the size check answers; 60 bytes do
    // not even hold the header.
    EXPECT_NE(damaged(1000, true).find("expected"), std::string::npos);
    EXPECT_NE(damaged(60, true).find("shorter than its header"), std::string::npos);
    Table none;
    EXPECT_FALSE(none.load(path + ".missing", kqk));
    EXPECT_FALSE(none.loaded());
    // Not the file its name says: a pipe (refused, never waited on) and a fifty-move file.
    const std::string odd = path + ".odd";
    std::remove(odd.c_str());  // left by a run that was stopped
    // mkfifo fails when the path exists, which is why the name is cleared first.
    ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
    EXPECT_FALSE(none.load(odd, kqk));
    EXPECT_EQ(none.error(), odd + ": is not a regular file (a pipe)");
    std::remove(odd.c_str());
    ASSERT_TRUE(write_table(odd, make_header(kqk, values.data(), 10, counts, ENCODING_FIFTY), values.data()));
    EXPECT_FALSE(none.load(odd, kqk));
    EXPECT_EQ(none.error(), odd + ": holds a fifty-move file, expected a distance-to-mate file");
    std::remove(odd.c_str());
    std::remove(path.c_str());
}

// Fed in pieces of any length, the checksum is the one of the whole run.
TEST(Checksum, InPiecesEqualsTheWholeRun) {
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    // A total of 0 never calls update, so a fresh Checksum must equal the checksum of no bytes.
    for (std::size_t total : {0u, 5u, 32u, 100u, 1000u}) {
        const std::uint64_t whole = checksum(bytes.data(), total);
        for (std::size_t piece : {1u, 7u, 31u, 32u, 33u, 64u, 999u}) {
            Checksum sum;
            // The last piece is cut to what is left: 100 bytes in pieces of 33 are fed as 33, 33,
            // 33 and 1.
            for (std::size_t at = 0; at < total; at += piece) sum.update(bytes.data() + at, std::min(piece, total - at));
            EXPECT_EQ(sum.value(), whole) << total << " bytes in pieces of " << piece;
        }
    }
    EXPECT_NE(checksum(bytes.data(), 100), checksum(bytes.data() + 1, 100));
}

TEST(Values, CodesReadAsMovesAndPlies) {
    // A win in n moves ends on the winner's own move, 2n - 1 plies; a loss in n takes 2n. So
    // win_in(1) is 1 ply, loss_in(3) is 6, and loss_in(0) is mate on the board.
    EXPECT_EQ(plies_to_mate(win_in(1)), 1);
    EXPECT_EQ(plies_to_mate(loss_in(0)), 0);
    EXPECT_EQ(plies_to_mate(loss_in(3)), 6);
    EXPECT_EQ(moves_to_mate(win_in(MAX_WIN_MOVES)), 127);
    EXPECT_TRUE(is_loss(loss_in(127)));
    EXPECT_FALSE(is_win(DRAW) || is_loss(DRAW));
}

// Win/draw/loss files: every value read back, positions left to the coder taking what they allow,
// for endgames with and without pawns and several block sizes; a damaged page loses only its own
// positions, a damaged index the file.
TEST(WdlFiles, ReadBackEveryValueAndLoseOnlyADamagedPage) {
    struct Case {
        const char* endgame;
        std::uint32_t block;
    };
    for (const Case c : {Case{"kqkr", WDL_BLOCK_BYTES}, Case{"krpk", 16}, Case{"kpk", 256}, Case{"kqk", 4096}}) {
        SCOPED_TRACE(std::string(c.endgame) + " block " + std::to_string(c.block));
        const Endgame& eg = *find_endgame(c.endgame);
        // Runs of random length and value, long and short, with positions left free or bounded.
        std::mt19937_64 rng(7);
        std::vector<std::uint8_t> values(2 * eg.positions);
        for (std::size_t i = 0; i < values.size();) {
            const std::uint8_t v = static_cast<std::uint8_t>(rng() % WDL_VALUES);
            // About a quarter of the runs may reach 5000 positions, the others at most 40.
            const std::size_t run = 1 + rng() % (rng() % 4 == 0 ? 5000 : 40);
            for (std::size_t k = 0; k < run && i < values.size(); ++k, ++i) {
                // Drawn anew for each position, so about one in ten is free and one in ten
                // bounded, even in the middle of a run.
                const unsigned kind = static_cast<unsigned>(rng() % 10);
                values[i] = kind == 0 ? WDL_ANY : kind == 1 ? static_cast<std::uint8_t>(v | WDL_AT_MOST) : v;
            }
        }
        const std::uint64_t counts[2][3] = {};
        // Of this process alone: other runs of the tests may write theirs meanwhile.
        const std::string path = ::testing::TempDir() + "wdl_" + std::to_string(getpid()) + "_" + c.endgame + ".bvw";
        ASSERT_EQ(write_wdl(path, eg, make_header(eg, values.data(), 10, counts), values.data(), c.block), "");
        // Returns the first reason for a refusal, or an empty string. The header has to pass
        // check_header before the table is loaded with it.
        const auto load = [&](WdlTable& table) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            Header h;
            std::string why = std::fread(&h, sizeof h, 1, file) == 1 ? "" : "short";
            std::fseek(file, 0, SEEK_END);
            const auto size = static_cast<std::uint64_t>(std::ftell(file));
            if (why.empty()) why = check_header(h, eg, size, ENCODING_WDL);
            if (why.empty()) why = table.load(file, h, size);
            std::fclose(file);
            return why;
        };
        // Every position read back, or with a bad page, every one outside it.
        const auto read_back = [&](const WdlTable& table, std::size_t& unanswered) {
            unanswered = 0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                std::uint8_t got;
                if (!table.value(i, got)) {
                    ++unanswered;
                    continue;
                }
                const std::uint8_t want = values[i];
                if (want == WDL_ANY) continue;
                // The low three bits hold the bound: a stored "at most 2" accepts 0, 1 or 2.
                if (want & WDL_AT_MOST) ASSERT_LE(got, want & 7) << "offset " << i;
                else ASSERT_EQ(got, want) << "offset " << i;
            }
        };
        WdlTable table;
        ASSERT_EQ(load(table), "");
        EXPECT_EQ(table.bad_pages(), 0u);
        std::size_t unanswered;
        read_back(table, unanswered);
        EXPECT_EQ(unanswered, 0u);

        // Flips one bit in place; a negative offset counts from the end. The second seek goes back
        // over the byte just read, and C also requires a seek between reading and writing the same
        // stream.
        const auto damage = [&](long at) {
            std::FILE* file = std::fopen(path.c_str(), "r+b");
            std::fseek(file, at, at < 0 ? SEEK_END : SEEK_SET);
            const int byte = std::fgetc(file);
            std::fseek(file, at, at < 0 ? SEEK_END : SEEK_SET);
            std::fputc(byte ^ 0x10, file);
            std::fclose(file);
        };
        damage(-1);  // in the last page
        WdlTable damaged;
        ASSERT_EQ(load(damaged), "");
        EXPECT_EQ(damaged.bad_pages(), 1u);
        read_back(damaged, unanswered);
        EXPECT_GT(unanswered, 0u);
        // A small file may have so few pages that one holds most positions, so the limit on the
        // loss is tested only above two pages.
        if (damaged.bytes() > 2 * WDL_PAGE_BYTES) {
            EXPECT_LT(unanswered, values.size() / 2);
        }
        damage(sizeof(Header) + 30);  // in the index
        WdlTable refused;
        EXPECT_EQ(load(refused), "index checksum mismatch");

        // Blocks of random bytes under sound checksums (laid out as FORMAT.md says): every probe
        // gives a value or none, and reads nothing outside the file's blocks.
        ASSERT_EQ(write_wdl(path, eg, make_header(eg, values.data(), 10, counts), values.data(), c.block), "");
        std::vector<std::uint8_t> bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Copies the four bytes out, since the offset need not be aligned for a direct read.
        const auto word = [&](std::size_t at) {
            std::uint32_t v;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        const std::uint32_t blocks = word(132), pages = word(144);
        // The index is 28 fixed bytes, then four per block and four per page: 10 blocks and 2
        // pages would take 28 + 40 + 8 = 76. The pages follow directly.
        const std::size_t index_bytes = 28 + 4ull * blocks + 4ull * pages, data_at = sizeof(Header) + index_bytes;
        for (std::size_t i = data_at; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
        // Each page's checksum is cut to 32 bits and stored after the block entries. The last page
        // may be short, hence the min.
        for (std::uint32_t p = 0; p < pages; ++p) {
            const std::size_t at = data_at + static_cast<std::size_t>(p) * WDL_PAGE_BYTES;
            const auto sum = static_cast<std::uint32_t>(checksum(bytes.data() + at, std::min<std::size_t>(WDL_PAGE_BYTES, bytes.size() - at)));
            std::memcpy(bytes.data() + sizeof(Header) + 28 + 4ull * blocks + 4ull * p, &sum, 4);
        }
        Header h;
        std::memcpy(&h, bytes.data(), sizeof h);
        // The order matters: the index checksum, kept in reserved, covers the page sums just
        // written, and the header checksum covers the fields before it, so it comes last.
        h.reserved = checksum(bytes.data() + sizeof(Header), index_bytes);
        h.data_checksum = checksum(bytes.data() + data_at, bytes.size() - data_at);
        h.header_checksum = checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum));
        std::memcpy(bytes.data(), &h, sizeof h);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                       static_cast<std::streamsize>(bytes.size()));
        WdlTable garbled;
        ASSERT_EQ(load(garbled), "");
        // No page may be rejected here, or the random bytes would never reach the decoder.
        EXPECT_EQ(garbled.bad_pages(), 0u);
        for (std::size_t i = 0; i < values.size(); i += 7) {
            std::uint8_t got;
            if (garbled.value(i, got)) {
                ASSERT_LT(got, WDL_VALUES) << "offset " << i;
            }
        }
        std::remove(path.c_str());
    }
}
