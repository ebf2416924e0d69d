// The evaluation taken apart by groups of terms, for the console's evaluation report.
#pragma once

// Groups of terms.
constexpr int GROUP_MATERIAL = 0;  // material, pairs, material-advantage bonuses
constexpr int GROUP_PST = 1;       // piece-square tables
constexpr int GROUP_PAWNS = 2;     // pawn structure and centre pawns
constexpr int GROUP_KING = 3;      // corner bonus, shelter, king safety
constexpr int GROUP_PIECES = 4;    // mobility and activity, bad and trapped bishops
constexpr int GROUP_ENDGAME = 5;   // pawn-count penalties, rook-ending scaling
constexpr int GROUP_TEMPO = 6;     // tempo and trade-down
constexpr int GROUP_COUNT = 7;

// Accumulators: the score of a middlegame or endgame evaluation, and the two halves of a blend.
constexpr int ACC_FULL = 0;
constexpr int ACC_MG = 1;
constexpr int ACC_EG = 2;

constexpr int PHASE_MIDDLEGAME = 0;
constexpr int PHASE_BLEND = 1;
constexpr int PHASE_ENDGAME = 2;

// How the evaluation ended.
constexpr int EXIT_FULL = 0;
constexpr int EXIT_MATERIAL_DRAW = 1;
constexpr int EXIT_BISHOP_ENDING = 2;  // score difference x pawns / bishop_divisor
constexpr int EXIT_ROOK_DRAW = 3;

struct EvalTrace {
    int material;  // both colours' pawns and pieces, which set the phase
    int phase;
    int exit;
    int part[3][GROUP_COUNT][2];  // [accumulator][group][colour]
    int blended[2];               // blend result per colour, before the full-size terms
    int bishop_divisor;
    int pawns;                    // both sides' pawns, for the bishop-ending scaling
    int result;
};

// A full evaluation of the current position, taken apart into `trace`: no lazy test, and the
// cache is neither read nor written. Returns what evaluate would compute.
int evaluate_traced(EvalTrace& trace);
