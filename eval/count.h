// Bit counts in the evaluation's hot loops. Baseline x86-64 has no population-count instruction,
// so the portable program counts in the register; where the processor has the instruction, the
// search's evaluation calls copies of the piece terms and king safety compiled for it. Both
// copies count the same.
#pragma once

#include "board/geometry.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define BRENVIK_POPCNT_COPY 1
#define BRENVIK_POPCNT_TARGET __attribute__((target("popcnt")))
#else
#define BRENVIK_POPCNT_COPY 0
#define BRENVIK_POPCNT_TARGET
#endif

// HW: the code is compiled into a copy for the instruction.
template <bool HW>
[[gnu::always_inline]] inline int bit_count(Bitboard b) {
    if constexpr (HW && BRENVIK_POPCNT_COPY) return __builtin_popcountll(b);
    else return square_count(b);
}

// Whether the copies for the instruction exist and this processor runs them.
extern const bool popcnt_copy_usable;
