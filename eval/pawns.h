// Pawn structure: the rank scan, the structure terms of each pawn and the table of what the
// pawns alone decide.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/thread_state.h"

// The rank scan's pawn_rank, PawnRanks and the pawn table: eval/thread_state.h.

constexpr int NO_WHITE_PAWN_ROW = 0;
constexpr int NO_BLACK_PAWN_ROW = 7;

void build_pawn_ranks();

// Everything the pawns alone decide, per colour: the sums over its pawns of the piece-square
// table (the same in both phases), of pawn_eval_mg + centre_pawn_penalty, and of pawn_eval_eg
// without passed_pawn_eg; the passed pawns; the king shelter by file; the rank scan. One cache
// line: no pawn earns 250 in any sum, so 64 of them fit 16 bits; a shelter lies in -100..0.
struct alignas(64) PawnEntry {
    HashKey key;
    Bitboard passed[2];
    std::int16_t pst[2];
    std::int16_t mg[2];
    std::int16_t eg[2];
    // shelter_sum of a king on files a to c, d, e, f to h.
    signed char shelter_by_side[2][4];
    PawnRanks rank;

    int shelter(int colour, int file) const {
        static constexpr signed char side[8] = {0, 0, 0, 1, 2, 3, 3, 3};
        return shelter_by_side[colour][side[file]];
    }
    // A slot never filled is all zero; a filled one holds Black's sentinel row beside the a-file.
    bool filled() const { return rank[BLACK][0] == NO_BLACK_PAWN_ROW; }
};
static_assert(sizeof(PawnEntry) == 64, "a pawn entry is one cache line");

// The entry of the current pawns (from the table, or computed and stored).
const PawnEntry& probe_pawns();

// The part of pawn_eval_eg of a passed pawn on s that reads the kings, pieces and side to move.
int passed_pawn_eg(int s);

// Structure term of the pawn on s for its own colour.
int pawn_eval_mg(int s);
int pawn_eval_eg(int s);

// Middlegame penalty of an unmoved d- or e-pawn (0 for any other pawn).
int centre_pawn_penalty(int s);

// Unmoved d- and e-pawns blocked by a piece; adds to out[colour].
void blocked_center_pawns(int out[2]);
