#include "eval/cache.h"

PER_THREAD PageTable<EvalCacheEntry> eval_cache;

int allocate_eval_cache(std::uint32_t entries) {
    eval_cache.release();
    // Pages from the system come zeroed: the cache needs no clearing before its first use.
    return eval_cache.replace(entries == 0 ? 1 : entries) ? 1 : 0;
}

int eval_cache_clears;

void clear_eval_cache() {
    eval_cache.clear();
    ++eval_cache_clears;
}
