// Shared set-up for the search tests: keys, resets, a small table, neutral limits.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/fen.h"
#include "board/position.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/timecontrol.h"
#include "test_start.h"

inline void prepare_search_state(std::uint32_t hash_entries = TEST_HASH_ENTRIES) {
    start_test_engine(hash_entries);
    poll_input_waiting = [] { return 0; };
    search_limits = SearchLimits{};  // MODE_THINK, the whole depth, no time limit
    start_time = read_clock();  // thinking lines printed below a bare search show a real time
    std::snprintf(pos.variant, sizeof pos.variant, "normal");
    pos.ply = 0;
}

inline void restore_search_state() {
    poll_input_waiting = input_available;
}
