// The transposition table: one flat array, one entry per index, no buckets and no ageing
// beyond the way the draft is counted. Allocated once at start-up, cleared by every set-up.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/mate.h"

// Kinds of bound a stored score is.
constexpr int HASH_EXACT = 0;
constexpr int HASH_ALPHA = 1;  // upper bound: no move reached alpha
constexpr int HASH_BETA = 2;   // lower bound: a move reached beta
constexpr int HASH_NONE = 3;   // what the probe reports with HASH_MISS

constexpr int HASH_MISS = MATE;  // no score: no search returns +MATE (a mate at the node itself)
// One slot, 40 bytes. Layout (offset: field):
//   0 key    64-bit key of the stored position XOR the four 64-bit words after it, compared
//            in full
//   8 bound  HASH_EXACT / HASH_ALPHA / HASH_BETA
//  12 draft  remaining depth in quarter plies plus hply of the storing node
//  16 score  side-to-move view; mate scores as distance from this position
//  20 move   from, to, type, score (16 bytes); the empty move when there is none
//  36 (4 bytes of padding to the key's alignment)
struct HashEntry {
    HashKey key;
    int bound;
    int draft;
    int score;
    Move move;
};
static_assert(sizeof(HashEntry) == 40, "a transposition-table slot is 40 bytes");

// Every search thread reads and writes the one table without a lock, a 64-bit word at a time: a
// slot that another thread was rewriting may hold words of two stores. The key word is stored
// XOR the other four, so such a slot answers to no position; it costs a probe, never a wrong
// score or move.
constexpr int HASH_ENTRY_WORDS = sizeof(HashEntry) / sizeof(std::uint64_t);

// The table and its number of entries. Until allocate_hash_table succeeds it is one
// built-in slot, so the index remainder never divides by zero.
extern HashEntry* hash_table;
extern std::uint32_t hash_table_entries;

// key % hash_table_entries without a division: with the factor ceil(2^128 / entries) that the
// table keeps beside its count, the fraction of key * factor below 2^128, times entries, has
// the remainder as its whole part (exact for every 64-bit key and 32-bit count).
__extension__ typedef unsigned __int128 HashIndexFactor;
extern HashIndexFactor hash_index_factor;

inline std::uint64_t hash_index(HashKey key) {
    const HashIndexFactor fraction = hash_index_factor * key;
    const HashIndexFactor low = (fraction & ~std::uint64_t{0}) * hash_table_entries;
    const HashIndexFactor high = (fraction >> 64) * hash_table_entries;
    return static_cast<std::uint64_t>((high + (low >> 64)) >> 64);
}
// The factor for a count; 0 for one entry (every key then lands on slot 0).
constexpr HashIndexFactor hash_index_factor_for(std::uint32_t entries) {
    return ~HashIndexFactor{0} / entries + 1;
}

inline HashEntry& hash_slot(HashKey key) {
    return hash_table[hash_index(key)];
}
// Asks for the slot's memory ahead of the probe (a slot may straddle two cache lines).
inline void prefetch_hash_slot(HashKey key) {
    const char* slot = reinterpret_cast<const char*>(&hash_slot(key));
    __builtin_prefetch(slot);
    __builtin_prefetch(slot + sizeof(HashEntry) - 1);
}

// Per mille of the table's slots in use, from a sample at its start.
int hash_permille();

// Obtains entries zeroed slots; 0 (and the old table kept) when the memory cannot be had.
int allocate_hash_table(std::uint32_t entries);
void free_hash_table();
// All zero bytes; the set-up reset.
void clear_hash_table();

// The stored score for the current position when the entry is deep enough (else HASH_MISS).
// Always delivers the stored move; may clear *null_ok, never sets it: a fail-low stored at least
// null_draft deep (the depth of the latest null-move search begun) says a null move fails low too.
int probe_hash(int draft, int beta, int null_draft, int* bound, Move* hash_move, int* null_ok);
// Writes unless the slot holds a greater draft (of whatever position).
void store_hash(int draft, int bound, int score, Move move);
