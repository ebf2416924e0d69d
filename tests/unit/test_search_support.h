// Shared set-up for the search tests: keys, resets, a small table, neutral limits.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "frontend/startup.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/timecontrol.h"

inline void prepare_search_state(std::uint32_t hash_entries = 65536) {
    static bool keys_filled = false;
    if (!keys_filled) {
        fill_zobrist_tables();
        keys_filled = true;
    }
    register_standard_resets();
    allocate_hash_table(hash_entries);
    poll_input_waiting = [] { return 0; };
    poll_read_line = read_input_line;
    search_mode = MODE_THINK;
    max_depth = 100;
    time_budget = time_soft = time_extend = time_hard = NO_TIME_LIMIT;
    std::snprintf(pos.variant, sizeof pos.variant, "normal");
    pos.ply = 0;
}

inline void restore_search_state() {
    poll_input_waiting = input_available;
    poll_read_line = read_input_line;
}
