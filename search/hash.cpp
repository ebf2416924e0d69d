#include "search/hash.h"
int allocate_hash_table(std::uint32_t) { return 1; }
void free_hash_table() {}
void clear_hash_table() {}
