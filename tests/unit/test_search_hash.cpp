// Transposition table: probe order, replacement, mate-distance adjustment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "search/hash.h"
#include "search/search.h"
#include "test_search_support.h"

namespace {

// The slot is the key modulo the entry count, so two keys that differ by ENTRIES fall on the same
// slot. The collision tests below rely on this.
constexpr std::uint32_t ENTRIES = 1024;
constexpr Move MOVE_A{52, 36, MOVE_DOUBLE, 7};

// Each test starts with an empty table, a fixed key and ply 0. The tests mostly write pos.hash and
// pos.ply directly instead of making moves, because storing and probing take the position's key
// and ply from there.
class SearchHash : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state(ENTRIES);
        clear_hash_table();
        pos.hash = 0x123456789abcdefULL;
        pos.ply = 0;
    }
    void TearDown() override { restore_search_state(); }

    // Passes null_draft along with every probe. At its default of 0, any upper-bound entry of the
    // same key scoring below beta clears null_ok, whatever its draft.
    int probe(int draft, int beta, int* bound, Move* move, int* null_ok) {
        return probe_hash(draft, beta, null_draft, bound, move, null_ok);
    }
    int null_draft = 0;  // the latest null-move search's depth the probes are told
};

// The entry size decides how many entries fit in a given amount of memory: 32 MB / 40 gives the
// 838860 used as a count further down.
TEST_F(SearchHash, EntryIsFortyBytes) { EXPECT_EQ(sizeof(HashEntry), 40u); }

TEST_F(SearchHash, OtherKeyMissesWithoutTouchingNullOk) {
    // With a matching key this entry would clear null_ok, since -50 is below beta 100 and draft 40
    // is at least null_draft 0. An untouched null_ok therefore shows that the key is checked
    // first.
    store_hash(40, HASH_ALPHA, -50, MOVE_A);
    pos.hash += ENTRIES;  // same slot, another key
    // The outputs start with non-empty values, so the checks prove that a miss overwrites the
    // bound and the move.
    int bound = -1, null_ok = 1;
    Move move{1, 2, 3, 4};
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), HASH_MISS);
    EXPECT_EQ(bound, HASH_NONE);
    EXPECT_EQ(move.from, 0);
    EXPECT_EQ(move.to, 0);
    EXPECT_EQ(move.type, 0);
    EXPECT_EQ(move.score, 0);
    EXPECT_EQ(null_ok, 1);
}

// A slot holding words of two stores (as when two threads write it at once) answers to no
// position: neither the score nor the move of either store is used.
TEST_F(SearchHash, SlotMixingTwoStoresMisses) {
    const HashKey first = pos.hash;
    const HashKey second = first + ENTRIES;  // same slot
    store_hash(40, HASH_EXACT, 25, MOVE_A);
    // Copied by value, because the next store, with the deeper draft 44, overwrites this same
    // slot.
    HashEntry one = hash_table[first % ENTRIES];
    pos.hash = second;
    store_hash(44, HASH_BETA, -70, Move{12, 28, MOVE_DOUBLE, 3});
    const HashEntry two = hash_table[second % ENTRIES];
    std::uint64_t a[HASH_ENTRY_WORDS], b[HASH_ENTRY_WORDS];
    std::memcpy(a, &one, sizeof a);
    std::memcpy(b, &two, sizeof b);
    // Runs from 1 to one below the word count, since taking none or all of the words from one
    // store would give an intact entry.
    for (int torn = 1; torn < HASH_ENTRY_WORDS; torn++) {
        // The first `torn` words of one store, the rest of the other, both ways round.
        for (int way = 0; way < 2; way++) {
            std::uint64_t mixed[HASH_ENTRY_WORDS];
            // With torn = 2, way 0 gives a[0], a[1], b[2] and onwards from b; way 1 gives b[0],
            // b[1], a[2] and onwards from a.
            for (int i = 0; i < HASH_ENTRY_WORDS; i++) mixed[i] = (i < torn) == (way == 0) ? a[i] : b[i];
            std::memcpy(&hash_table[first % ENTRIES], mixed, sizeof mixed);
            // Both keys are tried, as a mixed slot could pass for either position.
            for (HashKey key : {first, second}) {
                pos.hash = key;
                int bound = -1, null_ok = 1;
                Move move{1, 2, 3, 4};
                EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), HASH_MISS) << torn << ' ' << way;
                EXPECT_TRUE(is_empty_move(move));
                EXPECT_EQ(null_ok, 1);
            }
        }
    }
}

TEST_F(SearchHash, ShallowEntryGivesMoveButNoScore) {
    store_hash(40, HASH_EXACT, 25, MOVE_A);
    int bound = -1, null_ok = 1;
    Move move{};
    // Draft 44 is asked for and 40 is stored, so the score is withheld, but the move still comes
    // back. The later probe at 40 shows that an equal draft is enough.
    EXPECT_EQ(probe(44, 100, &bound, &move, &null_ok), HASH_MISS);
    EXPECT_EQ(bound, HASH_NONE);
    EXPECT_EQ(move.from, MOVE_A.from);
    EXPECT_EQ(move.to, MOVE_A.to);
    EXPECT_EQ(move.type, MOVE_A.type);
    EXPECT_EQ(probe(40, 100, &bound, &move, &null_ok), 25);
    EXPECT_EQ(bound, HASH_EXACT);
}

TEST_F(SearchHash, NullOkClearedOnlyByDeepEnoughFailLowBelowBeta) {
    struct Case {
        int draft, bound, score, beta, null_depth;
        int cleared;
    } cases[] = {
        {40, HASH_ALPHA, 10, 20, 40, 1},   // all three conditions
        {40, HASH_ALPHA, 10, 20, 44, 0},   // entry shallower than the last null search
        {40, HASH_ALPHA, 20, 20, 40, 0},   // score not below beta
        {40, HASH_BETA, 10, 20, 40, 0},    // not an upper bound
        {40, HASH_EXACT, 10, 20, 40, 0},
        {8, HASH_ALPHA, 10, 20, 8, 1},     // cleared even though too shallow for the request
    };
    for (const Case& c : cases) {
        clear_hash_table();
        store_hash(c.draft, c.bound, c.score, MOVE_A);
        null_draft = c.null_depth;
        int bound, null_ok = 1;
        Move move;
        // The request of 44 is deeper than every stored draft, so null_ok is decided even when the
        // score cannot be used.
        probe(44, c.beta, &bound, &move, &null_ok);
        EXPECT_EQ(null_ok, c.cleared ? 0 : 1) << "draft " << c.draft << " bound " << c.bound;
        // Never set by the probe.
        null_ok = 0;
        probe(44, c.beta, &bound, &move, &null_ok);
        EXPECT_EQ(null_ok, 0);
    }
}

TEST_F(SearchHash, DeeperEntryOfAnotherPositionIsKept) {
    const HashKey first = pos.hash;
    store_hash(44, HASH_EXACT, 11, MOVE_A);
    pos.hash = first + ENTRIES;
    // Draft 40 is below the stored 44, so this store is dropped and the first position keeps the
    // slot.
    store_hash(40, HASH_EXACT, 22, Move{});
    int bound, null_ok = 1;
    Move move;
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), HASH_MISS);
    pos.hash = first;
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), 11);

    pos.hash = first + ENTRIES;
    store_hash(44, HASH_BETA, 33, Move{});  // equal draft replaces
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), 33);
    EXPECT_EQ(bound, HASH_BETA);
    pos.hash = first;
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), HASH_MISS);
}

// At ply 2, MATE - 5 is a mate 3 plies from the position, so MATE - 3 is stored; read at ply 3 it
// becomes MATE - 6. Scores of exactly MATE_BOUND or its negative are not adjusted.
TEST_F(SearchHash, MateScoresAreStoredAsDistanceFromThePosition) {
    struct Case {
        int score_at_store, stored, read_at_ply3;
    } cases[] = {
        {MATE - 5, MATE - 3, MATE - 6},
        {-(MATE - 5), -(MATE - 3), -(MATE - 6)},
        {MATE_BOUND, MATE_BOUND, MATE_BOUND},
        {-MATE_BOUND, -MATE_BOUND, -MATE_BOUND},
        {MATE_BOUND + 1, MATE_BOUND + 3, MATE_BOUND},
        {-(MATE_BOUND + 1), -(MATE_BOUND + 3), -MATE_BOUND},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        clear_hash_table();
        pos.ply = 2;
        store_hash(40, HASH_EXACT, c.score_at_store, Move{});
        EXPECT_EQ(hash_table[pos.hash % hash_table_entries].score, c.stored) << c.score_at_store;
        pos.ply = 3;
        int bound, null_ok = 1;
        Move move;
        EXPECT_EQ(probe(40, MATE, &bound, &move, &null_ok), c.read_at_ply3) << c.score_at_store;
    }
}

TEST_F(SearchHash, SetUpEmptiesTheTable) {
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    // Stored under the key the second setup produces again, so a surviving entry would be found.
    store_hash(4, HASH_EXACT, 5, MOVE_A);
    setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
    int bound, null_ok = 1;
    Move move;
    EXPECT_EQ(probe(0, 100, &bound, &move, &null_ok), HASH_MISS);
    for (std::uint32_t i = 0; i < hash_table_entries; i++) {
        ASSERT_EQ(stored_key(hash_table[i]), 0u);
        ASSERT_EQ(hash_table[i].draft, 0);
    }
}

TEST(HashIndex, MultiplicationGivesTheRemainder) {
    // Counts: the smallest, powers of two and their neighbours, primes, the 32 MB table's count,
    // the largest; keys: the extremes, multiples of the count and their neighbours, and a
    // scrambled sequence.
    const std::uint32_t counts[] = {1,          2,          3,          7,          1024,       1025,
                                    65535,      838860,     1000003,    (1u << 31) - 1, 1u << 31,
                                    (1u << 31) + 1, 4294967291u, 4294967295u};
    // The table's own count and factor are set for each count (no slot is read), then put back.
    struct KeptIndex {
        HashIndexFactor factor = hash_index_factor;
        std::uint32_t entries = hash_table_entries;
        // Restores in the destructor because a failing ASSERT_EQ returns from the test early, and
        // this test has no fixture to tidy up.
        ~KeptIndex() {
            hash_index_factor = factor;
            hash_table_entries = entries;
        }
    } kept;
    for (std::uint32_t n : counts) {
        hash_index_factor = hash_index_factor_for(n);
        hash_table_entries = n;
        std::vector<HashKey> keys = {0, 1, ~HashKey{0}, ~HashKey{0} - 1, HashKey{n}, HashKey{n} - 1};
        // Starts at the largest multiple of n that fits in 64 bits and adds the two keys below it.
        // For n = 7 the remainders are 0, 6 and 5.
        for (HashKey k = ~HashKey{0} / n * n, i = 0; i < 3; ++i) keys.push_back(k - i);
        HashKey x = n;
        for (int i = 0; i < 20000; ++i) {
            x += 0x9e3779b97f4a7c15ULL;
            HashKey z = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            keys.push_back(z ^ (z >> 31));
            // The product stays below 2^63, so nothing wraps and the remainder is exactly 0 or n -
            // 1, the two ends of the range.
            keys.push_back(HashKey{n} * (z >> 33) + (z & 1 ? n - 1 : 0));
        }
        for (HashKey k : keys) ASSERT_EQ(hash_index(k), k % n) << "key " << k << " count " << n;
    }
}

TEST_F(SearchHash, AllocationSetsTheIndexOfItsCount) {
    ASSERT_EQ(allocate_hash_table(ENTRIES + 3), 1);
    pos.hash = 0xfedcba9876543210ULL;
    store_hash(4, HASH_EXACT, 9, MOVE_A);
    // The slot is found here with a plain %, independently of the index factor that the allocation
    // set.
    EXPECT_EQ(stored_key(hash_table[pos.hash % (ENTRIES + 3)]), pos.hash);
    free_hash_table();
    // After freeing, the index must follow the table that remains, so this key leads to its first
    // slot.
    EXPECT_EQ(&hash_slot(pos.hash), hash_table);
}

TEST_F(SearchHash, AllocationFailureKeepsAUsableTable) {
    // A refused count returns 0 and leaves the current table in place.
    EXPECT_EQ(allocate_hash_table(0), 0);
    EXPECT_EQ(hash_table_entries, ENTRIES);
    free_hash_table();
    clear_hash_table();  // safe with nothing allocated
    // At least one entry remains after freeing, so storing and probing still have a slot to use.
    EXPECT_GE(hash_table_entries, 1u);
    store_hash(4, HASH_EXACT, 9, MOVE_A);
    int bound, null_ok = 1;
    Move move;
    EXPECT_EQ(probe(4, 100, &bound, &move, &null_ok), 9);
}

}  // namespace
