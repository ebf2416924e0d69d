#include "frontend/operations.h"

#include <cstdio>

#include "board/position.h"
#include "eval/cache.h"
#include "search/hash.h"

void set_variant(const char* name) { std::snprintf(pos.variant, VARIANT_SIZE, "%s", name); }

void clear_tables() {
    clear_hash_table();
    clear_eval_cache();
}
