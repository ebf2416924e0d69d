// The evaluation cache: allocated once at start-up, cleared by every set-up.
#pragma once

#include <cstdint>

#include "board/pages.h"
#include "board/position.h"
#include "eval/thread_state.h"

// One slot. Layout: 8-byte key of the evaluated position, 4-byte score as evaluate returned
// it (side to move's view, tempo included), 4 bytes unused.
struct EvalCacheEntry {
    HashKey key;
    std::int32_t score;
    std::int32_t unused;
};
static_assert(sizeof(EvalCacheEntry) == 16, "an evaluation-cache slot is 16 bytes");

// The slots and their count ({nullptr, 0} while nothing is allocated) are eval_cache
// (eval/thread_state.h), owned by this module; eval_cache.release() gives them back.

// Obtains ecache entries of 16 bytes, all zero, in place of the old ones; 0 when the memory
// cannot be had (nothing is allocated then). A request for 0 entries gets one slot, so that the
// index is always defined.
int allocate_eval_cache(std::uint32_t entries);
// Zero bytes in every slot, the set-up reset; does nothing when no cache is allocated.
void clear_eval_cache();
// Calls of clear_eval_cache so far: helper search threads clear their own caches when it moved.
extern int eval_cache_clears;

// Slot of a key: the key modulo the slot count. nullptr while nothing is allocated.
inline EvalCacheEntry* eval_cache_slot(HashKey key) {
    const std::uint32_t n = eval_cache.count;
    if (n == 0) return nullptr;
    // The configured sizes are whole megabytes, 65536 slots each: a mask does the modulo.
    std::uint64_t index = (n & (n - 1)) == 0 ? (key & (n - 1)) : (key % n);
    return &eval_cache.slots[index];
}
// Asks for a key's slot ahead of the evaluation that reads it.
inline void prefetch_eval_cache_slot(HashKey key) {
    if (EvalCacheEntry* slot = eval_cache_slot(key)) __builtin_prefetch(slot);
}
