// Zobrist keys: a fixed, seeded generator fills the tables once, so keys are the same every run.
#pragma once

#include <cstdint>

#include "board/position.h"

extern HashKey zobrist_piece[2][6][64];  // [colour][piece type][square]
extern HashKey zobrist_side[2];          // [colour to move]
extern HashKey zobrist_ep[64];           // [en-passant square]
extern HashKey zobrist_castle[16];       // [castling rights]

std::uint32_t random32();
HashKey random64();
void fill_zobrist_tables();
HashKey position_key();
