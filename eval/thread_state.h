// Everything a search thread keeps for itself on the evaluation floor, with what sets or resets
// it (the board's: board/thread_state.h; the search's and the shared state:
// search/thread_state.h). Each thread has its own copy of every variable here.
#pragma once

#include <cstdint>

#include "board/thread_state.h"

struct EvalCacheEntry;
struct PawnEntry;
template <typename Slot>
struct PageTable;

// Set by think at the start of each search, on every thread.
// 1 lets evaluate answer alpha or beta from material alone: 1 at the start, recomputed after
// each iteration. 0 until the first search. (eval/evaluate.cpp)
extern PER_THREAD int lazy_eval_allowed;
// Material of each colour when the search began; the trade-down bonus compares against them.
// 0 until the first search, so that no trade-down bonus occurs. (eval/evaluate.cpp)
extern PER_THREAD int root_pawn_material[2];
extern PER_THREAD int root_piece_material[2];

// Kept between searches.
// The evaluation cache (eval/cache.cpp): allocated at start-up (a helper: as it starts), cleared
// by every set-up (a helper: before its next search).
extern PER_THREAD PageTable<EvalCacheEntry> eval_cache;
// What the pawns alone decide, by pawn key (eval/pawns.cpp): never cleared, entries checked by
// their key.
constexpr int PAWN_TABLE_SIZE = 16384;  // a power of two
extern PER_THREAD PawnEntry pawn_table_entries[PAWN_TABLE_SIZE];

// Scratch: row of each colour's rearmost pawn per file, at index file + 1 (0 and 9 are the
// missing neighbours of the a- and h-file). White: largest row, 0 when none. Black: smallest
// row, 7 when none. Set by build_pawn_ranks or as a pawn entry is filled (eval/pawns.cpp); the
// evaluation reads those of its entry in place.
using PawnRanks = signed char[2][10];
extern PER_THREAD PawnRanks pawn_rank;
