#include "eval/cache.h"

#include <cstdlib>
#include <cstring>

EvalCacheEntry* eval_cache = nullptr;
std::uint32_t eval_cache_count = 0;

int allocate_eval_cache(std::uint32_t entries) {
    free_eval_cache();
    if (entries == 0) entries = 1;
    // calloc checks the byte count for overflow and answers nullptr instead of throwing.
    void* block = std::calloc(entries, sizeof(EvalCacheEntry));
    if (block == nullptr) return 0;
    eval_cache = static_cast<EvalCacheEntry*>(block);
    eval_cache_count = entries;
    return 1;
}

void free_eval_cache() {
    std::free(eval_cache);
    eval_cache = nullptr;
    eval_cache_count = 0;
}

void clear_eval_cache() {
    if (eval_cache == nullptr) return;
    std::memset(eval_cache, 0, static_cast<std::size_t>(eval_cache_count) * sizeof(EvalCacheEntry));
}
