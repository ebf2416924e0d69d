#include "search/hash.h"

#include "board/pages.h"
#include "search/search.h"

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
    // Pages from the system come zeroed: the table needs no clearing before its first use.
    if (!pages.replace(entries)) return 0;
    use_pages_or_builtin_slot();
    return 1;
}

void free_hash_table() {
    pages.release();
    builtin_slot = HashEntry{};
    use_pages_or_builtin_slot();
}

void clear_hash_table() {
    pages.clear();
    builtin_slot = HashEntry{};
}

int hash_permille() {
    // Keys spread evenly over the table: its first thousand slots stand for the whole.
    constexpr std::uint32_t SAMPLE = 1000;
    const std::uint32_t n = hash_table_entries < SAMPLE ? hash_table_entries : SAMPLE;
    std::uint32_t used = 0;
    // Every store has a draft of at least one ply.
    for (std::uint32_t i = 0; i < n; ++i) used += hash_table[i].draft != 0;
    return static_cast<int>(used * 1000 / n);
}

static inline HashEntry& slot_of_position() { return hash_slot(pos.hash); }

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
