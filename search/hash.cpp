#include "search/hash.h"

#include <cstring>

#include "board/pages.h"
#include "search/search.h"

namespace {
HashEntry builtin_slot;
}

HashEntry* hash_table = &builtin_slot;
std::uint32_t hash_table_entries = 1;

namespace {
std::size_t table_bytes(std::uint32_t entries) { return static_cast<std::size_t>(entries) * sizeof(HashEntry); }
}

int allocate_hash_table(std::uint32_t entries) {
    if (entries == 0) return 0;
    // Pages from the system come zeroed: the table needs no clearing before its first use.
    void* memory = obtain_zeroed_pages(table_bytes(entries));
    if (memory == nullptr) return 0;
    free_hash_table();
    hash_table = static_cast<HashEntry*>(memory);
    hash_table_entries = entries;
    return 1;
}

void free_hash_table() {
    if (hash_table != &builtin_slot) release_pages(hash_table, table_bytes(hash_table_entries));
    hash_table = &builtin_slot;
    hash_table_entries = 1;
    builtin_slot = HashEntry{};
}

void clear_hash_table() {
    if (hash_table == &builtin_slot) builtin_slot = HashEntry{};
    else zero_pages(hash_table, table_bytes(hash_table_entries));
}

static inline HashEntry& slot_of_position() {
    return hash_table[pos.hash % hash_table_entries];
}

int probe_hash(int draft, int beta, int* bound, Move* hash_move, int* null_ok) {
    *bound = HASH_NONE;
    *hash_move = NO_MOVE;
    const HashEntry& entry = slot_of_position();
    if (entry.key != pos.hash) return HASH_MISS;
    // The move serves ordering even when the entry is too shallow for its score.
    *hash_move = entry.move;
    // A stored fail-low deep enough for a null search says a null move here would fail low too.
    if (entry.draft >= null_depth && entry.score < beta && entry.bound == HASH_ALPHA) *null_ok = 0;
    if (entry.draft < draft) return HASH_MISS;
    int score = entry.score;
    // Distance from the stored position back to distance from the root.
    if (score > MATE_BOUND) score -= pos.ply;
    else if (score < -MATE_BOUND) score += pos.ply;
    *bound = entry.bound;
    return score;
}

void store_hash(int draft, int bound, int score, Move move) {
    HashEntry& entry = slot_of_position();
    if (draft < entry.draft) return;
    // Distance from the root to distance from this position.
    if (score > MATE_BOUND) score += pos.ply;
    else if (score < -MATE_BOUND) score -= pos.ply;
    entry.key = pos.hash;
    entry.bound = bound;
    entry.draft = draft;
    entry.score = score;
    entry.move = move;
}
