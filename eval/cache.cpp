#include "eval/cache.h"

#include <cstddef>

#include "board/pages.h"

EvalCacheEntry* eval_cache = nullptr;
std::uint32_t eval_cache_count = 0;

namespace {
std::size_t cache_bytes(std::uint32_t entries) {
    return static_cast<std::size_t>(entries) * sizeof(EvalCacheEntry);
}
}  // namespace

int allocate_eval_cache(std::uint32_t entries) {
    free_eval_cache();
    if (entries == 0) entries = 1;
    // Pages from the system come zeroed: the cache needs no clearing before its first use.
    void* block = obtain_zeroed_pages(cache_bytes(entries));
    if (block == nullptr) return 0;
    eval_cache = static_cast<EvalCacheEntry*>(block);
    eval_cache_count = entries;
    return 1;
}

void free_eval_cache() {
    release_pages(eval_cache, cache_bytes(eval_cache_count));
    eval_cache = nullptr;
    eval_cache_count = 0;
}

void clear_eval_cache() {
    if (eval_cache == nullptr) return;
    zero_pages(eval_cache, cache_bytes(eval_cache_count));
}
