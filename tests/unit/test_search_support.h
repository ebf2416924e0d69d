// Shared set-up for the search tests: keys, resets, a small table, neutral limits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/thinking.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "test_start.h"

inline void prepare_search_state(std::uint32_t hash_entries = TEST_HASH_ENTRIES) {
    start_test_engine(hash_entries);
    poll_input_waiting = [] { return 0; };
    // A bare think prints the console's thinking lines, which the tests read.
    thinking_line_writer = write_console_thinking_line;
    search_limits = SearchLimits{};  // MODE_THINK, the whole depth, no time limit
    start_time = read_clock();  // thinking lines printed below a bare search show a real time
    std::snprintf(pos.variant, sizeof pos.variant, "normal");
    pos.ply = 0;
}

// The position key a table slot holds: its key word XOR the other four words.
inline HashKey stored_key(const HashEntry& entry) {
    std::uint64_t words[HASH_ENTRY_WORDS];
    std::memcpy(words, &entry, sizeof words);
    HashKey key = words[0];
    for (int i = 1; i < HASH_ENTRY_WORDS; i++) key ^= words[i];
    return key;
}

inline void restore_search_state() {
    poll_input_waiting = input_available;
}
