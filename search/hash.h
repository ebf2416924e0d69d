// The transposition table: allocated once at start-up, cleared by every set-up.
#pragma once

#include <cstdint>

#include "board/position.h"

// Obtains entries of 40 bytes; 0 when the memory cannot be had.
int allocate_hash_table(std::uint32_t entries);
void free_hash_table();
void clear_hash_table();
