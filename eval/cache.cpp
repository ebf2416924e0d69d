#include "eval/cache.h"
int allocate_eval_cache(std::uint32_t) { return 1; }
void free_eval_cache() {}
void clear_eval_cache() {}
