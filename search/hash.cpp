#include "search/hash.h"

#include <bit>
#include <cstddef>

#include "board/pages.h"
#include "search/mate.h"
#include "search/search.h"
#include "search/threads.h"

namespace {
// The allocated slots; while there are none the search uses the built-in one.
PageTable<HashEntry> pages;
HashEntry builtin_slot;

void use_pages_or_builtin_slot() {
    hash_table = pages.slots != nullptr ? pages.slots : &builtin_slot;
    hash_table_entries = pages.slots != nullptr ? pages.count : 1;
    hash_index_factor = hash_index_factor_for(hash_table_entries);
}
}  // namespace

HashEntry* hash_table = &builtin_slot;
std::uint32_t hash_table_entries = 1;
HashIndexFactor hash_index_factor = hash_index_factor_for(1);

int allocate_hash_table(std::uint32_t entries) {
    park_helpers();
    // Pages from the system come zeroed: the table needs no clearing before its first use.
    if (!pages.replace(entries)) return 0;
    use_pages_or_builtin_slot();
    return 1;
}

void free_hash_table() {
    park_helpers();
    pages.release();
    builtin_slot = HashEntry{};
    use_pages_or_builtin_slot();
}

void clear_hash_table() {
    park_helpers();
    pages.clear();
    builtin_slot = HashEntry{};
}

namespace {

HashEntry& slot_of_position() { return hash_slot(pos.hash); }

// The slot's words: the key word, then two fields in each (the lower one first, as they lie
// in memory). Each is read and written once, whole, since other threads may be writing the slot.
static_assert(std::endian::native == std::endian::little, "slot words are read as little-endian pairs");
static_assert(offsetof(HashEntry, bound) == 8 && offsetof(HashEntry, score) == 16 && offsetof(HashEntry, move) == 20);

std::uint64_t pair(int low, int high) {
    return static_cast<std::uint32_t>(low) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32;
}
int low_of(std::uint64_t word) { return static_cast<int>(static_cast<std::uint32_t>(word)); }
int high_of(std::uint64_t word) { return static_cast<int>(static_cast<std::uint32_t>(word >> 32)); }

std::uint64_t load_word(const HashEntry& slot, int i) {
    return __atomic_load_n(reinterpret_cast<const std::uint64_t*>(&slot) + i, __ATOMIC_RELAXED);
}
void store_word(HashEntry& slot, int i, std::uint64_t word) {
    __atomic_store_n(reinterpret_cast<std::uint64_t*>(&slot) + i, word, __ATOMIC_RELAXED);
}

HashEntry read_slot(const HashEntry& slot) {
    const std::uint64_t w0 = load_word(slot, 0), w1 = load_word(slot, 1), w2 = load_word(slot, 2),
                        w3 = load_word(slot, 3), w4 = load_word(slot, 4);
    HashEntry entry;
    entry.key = w0 ^ w1 ^ w2 ^ w3 ^ w4;
    entry.bound = low_of(w1);
    entry.draft = high_of(w1);
    entry.score = low_of(w2);
    entry.move = Move{high_of(w2), low_of(w3), high_of(w3), low_of(w4)};
    return entry;
}

// The draft alone, for the replacement rule (whatever position the slot holds).
int read_draft(const HashEntry& slot) { return high_of(load_word(slot, 1)); }

#ifdef BRENVIK_SEARCH_STATS
// The storing thread in the padding; 0 (none) in every other build.
int owner_of(const HashEntry& slot) { return high_of(load_word(slot, 4)); }
int owner_mark() { return stats_owner_mark(); }
#else
constexpr int owner_mark() { return 0; }
#endif

void write_slot(HashEntry& slot, HashKey key, int bound, int draft, int score, const Move& move) {
    const std::uint64_t w1 = pair(bound, draft), w2 = pair(score, move.from), w3 = pair(move.to, move.type),
                        w4 = pair(move.score, owner_mark());
    store_word(slot, 0, key ^ w1 ^ w2 ^ w3 ^ w4);
    store_word(slot, 1, w1);
    store_word(slot, 2, w2);
    store_word(slot, 3, w3);
    store_word(slot, 4, w4);
}

}  // namespace

int hash_permille() {
    // Keys spread evenly over the table: its first thousand slots stand for the whole.
    constexpr std::uint32_t SAMPLE = 1000;
    const std::uint32_t n = hash_table_entries < SAMPLE ? hash_table_entries : SAMPLE;
    std::uint32_t used = 0;
    // Every store has a draft of at least one ply.
    for (std::uint32_t i = 0; i < n; ++i) used += read_draft(hash_table[i]) != 0;
    return static_cast<int>(used * 1000 / n);
}

int probe_hash(int draft, int beta, int null_draft, int* bound, Move* hash_move, int* null_ok) {
    *bound = HASH_NONE;
    *hash_move = NO_MOVE;
    const HashEntry& slot = slot_of_position();
    const HashEntry entry = read_slot(slot);
#ifdef BRENVIK_SEARCH_STATS
    search_stats.probes++;
    if (entry.key == pos.hash) {
        search_stats.hits++;
        if (entry.draft >= draft) search_stats.deep_hits[stats_owner_class(owner_of(slot))]++;
    }
#endif
    if (entry.key != pos.hash) return HASH_MISS;
    // The move serves ordering even when the entry is too shallow for its score. It is never
    // made as it stands: the search gives its bonus to the generated move of the same squares,
    // which is then made and checked like any other.
    *hash_move = entry.move;
    // A stored fail-low deep enough for a null search says a null move here would fail low too.
    if (entry.draft >= null_draft && entry.score < beta && entry.bound == HASH_ALPHA) *null_ok = 0;
    if (entry.draft < draft) return HASH_MISS;
    int score = entry.score;
    // Distance from the stored position back to distance from the root.
    if (score > MATE_BOUND) score -= pos.ply;
    else if (score < -MATE_BOUND) score += pos.ply;
    *bound = entry.bound;
    return score;
}

void store_hash(int draft, int bound, int score, Move move) {
    HashEntry& slot = slot_of_position();
#ifdef BRENVIK_SEARCH_STATS
    search_stats.stores++;
    if (draft < read_draft(slot)) {
        search_stats.refused++;
    } else if (read_draft(slot) != 0) {
        if (owner_of(slot) != owner_mark()) search_stats.over_other_thread++;
        if (read_slot(slot).key != pos.hash) search_stats.over_other_position++;
    }
#endif
    if (draft < read_draft(slot)) return;
    // Distance from the root to distance from this position.
    if (score > MATE_BOUND) score += pos.ply;
    else if (score < -MATE_BOUND) score -= pos.ply;
    write_slot(slot, pos.hash, bound, draft, score, move);
}
