// Everything a search thread keeps for itself on the board floor, with what sets or resets it.
// Each thread has its own copy of every variable here (PER_THREAD); the helpers start with
// their own zeroed ones. The evaluation's are in eval/thread_state.h, the search's (and what the
// threads share) in search/thread_state.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/per_thread.h"

struct Move;
struct Position;

// Kept between searches.
// The game state (board/position.cpp): replaced by setup_position; changed and restored by
// make/take-back and the null move. A helper copies the main thread's at each search.
extern PER_THREAD Position pos;

// The search's ordering tables as the generator sees them (board/movegen.cpp; the search owns
// the tables: search/thread_state.h). Handed over by use_ordering_tables as think clears the
// tables; until then, and for a ply at or past `plies`, every entry reads zero. One object: the
// generator reads its fields together, which takes fewer instructions than separate variables.
struct GeneratorTables {
    const Move* mate_killer;  // [ply]
    const Move* killer1;      // [ply]
    const Move* killer2;      // [ply]
    const int (*history)[64];  // [from][to]
    int plies;
};
extern PER_THREAD GeneratorTables generator_tables;

// Scratch of zero_pages (board/pages.cpp), which clears a table a piece at a time: the system's
// answer for one piece. Nothing is kept between calls; each thread clears its own tables.
constexpr std::size_t PAGE_PIECE_PAGES = 4096;
struct PageScratch {
#ifdef _WIN32
    void* written[PAGE_PIECE_PAGES];  // the pages written since the last reset
#else
    std::uint64_t map_entry[PAGE_PIECE_PAGES];  // the page map's entries
    unsigned char resident[PAGE_PIECE_PAGES];   // which pages are in memory
#endif
};
extern PER_THREAD PageScratch page_scratch;
