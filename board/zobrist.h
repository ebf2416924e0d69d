// Zobrist keys: a fixed, seeded generator fills the tables once, so keys are the same every run.
#pragma once

#include <cstdint>

#include "board/position.h"

extern HashKey zobrist_piece[2][6][64];  // [colour][piece type][square]
extern HashKey zobrist_side[2];          // [colour to move]
extern HashKey zobrist_ep[64];           // [en-passant square]
extern HashKey zobrist_castle[16];       // [castling rights]

// The next value of the seeded generator; restart_random32 makes the next call start from the seed.
std::uint32_t random32();
void restart_random32();
HashKey random64();  // first value the upper half

// Restarts the generator and draws every key; called once at start-up (again only by tests).
void fill_zobrist_tables();

// Full key of the current position, from scratch.
HashKey position_key();
