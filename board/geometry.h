// Board geometry built once at compile time: steps, rays, targets and distances that every
// walker of the board (attacks, move generation, legality, evaluation) reads from one place.
// Bitboards: bit sq stands for square sq (bit 0 = a8, bit 63 = h1).
#pragma once

#include <bit>
#include <cstdint>

using Bitboard = std::uint64_t;

constexpr Bitboard square_bit(int sq) { return Bitboard{1} << sq; }

// Lowest and highest square of a non-empty set.
inline int first_square(Bitboard b) { return std::countr_zero(b); }
inline int last_square(Bitboard b) { return 63 - std::countl_zero(b); }
// Baseline x86-64 has no population-count instruction, and the library call it would become
// costs more than counting in the register.
inline int square_count(Bitboard b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    b -= (b >> 1) & 0x5555555555555555ULL;
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}
// Removes and answers the lowest square of a non-empty set.
inline int pop_first_square(Bitboard& b) {
    const int sq = std::countr_zero(b);
    b &= b - 1;
    return sq;
}

// The eight directions: the diagonals first (in the generator's bishop order), then the
// straight lines (in its rook order).
constexpr int DIRECTION_COUNT = 8;
constexpr int DIRECTION_STEP[DIRECTION_COUNT] = {-9, -7, 9, 7, -1, 1, -8, 8};
constexpr int FIRST_DIAGONAL = 0;
constexpr int FIRST_STRAIGHT = 4;
constexpr int NO_DIRECTION = -1;
constexpr bool direction_is_straight(int d) { return d >= FIRST_STRAIGHT; }
// Positive steps go to higher square numbers, so the nearest square of a ray is its lowest.
constexpr bool direction_ascends(int d) { return DIRECTION_STEP[d] > 0; }

// Up to eight target squares of a knight or king in the generator's order.
struct StepTargets {
    int count;
    signed char to[8];
};

struct Geometry {
    // Squares from sq towards the board's edge in direction d, sq itself excluded.
    Bitboard ray[DIRECTION_COUNT][64];
    // The squares of ray[d][sq] in walking order, and how many there are.
    signed char ray_square[DIRECTION_COUNT][64][7];
    signed char ray_length[DIRECTION_COUNT][64];
    // Direction from the first square to the second along a line; NO_DIRECTION when none.
    signed char direction[64][64];
    // Squares strictly between two squares on one line; 0 when they are not on one line.
    Bitboard between[64][64];
    // All squares a rook or bishop on an empty board reaches from sq.
    Bitboard straight_lines[64];
    Bitboard diagonal_lines[64];
    Bitboard knight_targets[64];
    Bitboard king_targets[64];
    // Squares a pawn of colour c on sq attacks.
    Bitboard pawn_attacks[2][64];
    // Knight targets in the order -6, -10, -15, -17, +6, +10, +15, +17; king targets in the order
    // -1, +1, -8, +8, -9, -7, +7, +9.
    StepTargets knight_steps[64];
    StepTargets king_steps[64];
    // King-move distance.
    int distance[64][64];
    // The whole diagonal (-9/+9) and anti-diagonal (-7/+7) through sq, sq included.
    Bitboard diagonal_line[64];
    Bitboard anti_diagonal_line[64];
    // One line of eight: the places (bits) a slider on place p reaches when bit i - 1 of `inner`
    // tells whether inner place i (1..6) is occupied; the end places block nothing further.
    unsigned char line_reach[8][64];
    // line_reach of a slider on row p of the a-file, as squares of the a-file.
    Bitboard file_reach[8][64];
};

// Files and rows as square sets (row 0 is rank 8, bit 0 is a8).
constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_8 = 0xffULL;
constexpr Bitboard RANK_7 = RANK_8 << 8;
constexpr Bitboard RANK_2 = RANK_8 << 48;
constexpr Bitboard RANK_1 = RANK_8 << 56;

// Multiplied with the a-file's squares, puts row k (1..6) on bit 57 + k without any carry (no
// two square-and-term products share a bit), so that the top six bits are the inner rows.
constexpr Bitboard file_gatherer() {
    Bitboard m = 0;
    for (int k = 1; k <= 6; ++k) m |= square_bit(57 - 7 * k);
    return m;
}
constexpr Bitboard FILE_GATHERER = file_gatherer();

extern const Geometry geometry;

// Nearest occupied square of ray d from sq, or -1 when the ray is empty up to the edge.
inline int first_blocker(int d, int sq, Bitboard occupied) {
    const Bitboard b = geometry.ray[d][sq] & occupied;
    if (!b) return -1;
    return direction_ascends(d) ? first_square(b) : last_square(b);
}

// Squares a slider on sq reaches along ray d, the first occupied one included.
inline Bitboard ray_attacks(int d, int sq, Bitboard occupied) {
    const int blocker = first_blocker(d, sq, occupied);
    return blocker < 0 ? geometry.ray[d][sq] : geometry.ray[d][sq] ^ geometry.ray[d][blocker];
}

// Slider attack sets by lines. A row's inner occupancy is a shift away; a file's is gathered by
// FILE_GATHERER; a diagonal holds one square per file, so multiplying by the a-file's squares
// stacks its files in the top row, and the reach found there is copied down every row.
inline Bitboard straight_attacks(int sq, Bitboard occupied) {
    const int row = sq >> 3;
    const int file = sq & 7;
    const Bitboard along_row = Bitboard{geometry.line_reach[file][(occupied >> (row * 8 + 1)) & 63]} << (row * 8);
    const Bitboard column = (occupied >> file) & FILE_A;
    const Bitboard along_file = geometry.file_reach[row][(column * FILE_GATHERER) >> 58] << file;
    return along_row | along_file;
}

inline Bitboard line_attacks(int file, Bitboard line, Bitboard occupied) {
    const int inner = static_cast<int>(((occupied & line) * FILE_A) >> 57) & 63;
    return (Bitboard{geometry.line_reach[file][inner]} * FILE_A) & line;
}

inline Bitboard diagonal_attacks(int sq, Bitboard occupied) {
    return line_attacks(sq & 7, geometry.diagonal_line[sq], occupied) |
           line_attacks(sq & 7, geometry.anti_diagonal_line[sq], occupied);
}
