// The program's start-up with tables small enough for a test; every test support header runs it.
#pragma once

#include <cstdint>

#include "frontend/startup.h"

constexpr std::uint32_t TEST_HASH_ENTRIES = 65536;
constexpr std::uint32_t TEST_CACHE_ENTRIES = 4096;

// Tables, keys and set-up resets as the program has them; false when the tables cannot be had.
inline bool start_test_engine(std::uint32_t hash_entries = TEST_HASH_ENTRIES) {
    return start_engine(hash_entries, TEST_CACHE_ENTRIES) == 1;
}
