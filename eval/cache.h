// The evaluation cache: allocated once at start-up, cleared by every set-up.
#pragma once

#include <cstdint>

// Obtains ecache entries of 16 bytes; 0 when the memory cannot be had.
int allocate_eval_cache(std::uint32_t entries);
void free_eval_cache();
void clear_eval_cache();
