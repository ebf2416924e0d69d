/*
 * Computes the board tables in one constant-evaluated pass, so that walkers of the board can look
 * up rays, steps and slider reach instead of testing edges. Steps are split into row and file
 * offsets and checked against the edge before a square is recorded. The rays come first, because
 * the full diagonals, the directions and the between sets are all derived from them.
 */
#include "board/geometry.h"

namespace {

constexpr bool on_board(int row, int file) { return row >= 0 && row < 8 && file >= 0 && file < 8; }

// Row and file offsets of a step; a step of one file never wraps round the edge this way.
struct Offset {
    int rows, files;
};

// A step missing from this table gives {0, 0}, which would keep the ray walk in make_geometry on
// its own square for ever.
constexpr Offset offset_of(int step) {
    switch (step) {
        case -9: return {-1, -1};
        case -8: return {-1, 0};
        case -7: return {-1, 1};
        case -1: return {0, -1};
        case 1: return {0, 1};
        case 7: return {1, -1};
        case 8: return {1, 0};
        case 9: return {1, 1};
        case -6: return {-1, 2};
        case -10: return {-1, -2};
        case -15: return {-2, 1};
        case -17: return {-2, -1};
        case 6: return {1, -2};
        case 10: return {1, 2};
        case 15: return {2, -1};
        case 17: return {2, 1};
        default: return {0, 0};
    }
}

constexpr int KNIGHT_ORDER[8] = {-6, -10, -15, -17, 6, 10, 15, 17};
constexpr int KING_ORDER[8] = {-1, 1, -8, 8, -9, -7, 7, 9};

constexpr void fill_steps(const int (&order)[8], int sq, StepTargets& out, Bitboard& targets) {
    out = {};
    targets = 0;
    for (int step : order) {
        const Offset o = offset_of(step);
        // The square number alone cannot show a wrap: from square 7, step 1 gives 8, a valid
        // square but on the next row; here file 8 is refused.
        if (!on_board((sq >> 3) + o.rows, (sq & 7) + o.files)) continue;
        out.to[out.count++] = static_cast<signed char>(sq + step);
        targets |= square_bit(sq + step);
    }
}

// The value-initialised g starts all zero, which the |= updates and the untouched between entries
// rely on.
constexpr Geometry make_geometry() {
    Geometry g{};
    for (int sq = 0; sq < 64; ++sq) {
        const int row = sq >> 3;
        const int file = sq & 7;
        for (int d = 0; d < DIRECTION_COUNT; ++d) {
            const Offset o = offset_of(DIRECTION_STEP[d]);
            int n = 0;
            // Starting one step away leaves at most seven squares, the size of a ray_square row.
            for (int r = row + o.rows, f = file + o.files; on_board(r, f); r += o.rows, f += o.files) {
                const int to = r * 8 + f;
                g.ray[d][sq] |= square_bit(to);
                g.ray_square[d][sq][n++] = static_cast<signed char>(to);
            }
            g.ray_length[d][sq] = static_cast<signed char>(n);
            if (direction_is_straight(d))
                g.straight_lines[sq] |= g.ray[d][sq];
            else
                g.diagonal_lines[sq] |= g.ray[d][sq];
        }
        fill_steps(KNIGHT_ORDER, sq, g.knight_steps[sq], g.knight_targets[sq]);
        fill_steps(KING_ORDER, sq, g.king_steps[sq], g.king_targets[sq]);
        // A white pawn takes towards rank 8 (lower rows), a black one towards rank 1.
        if (file > 0 && row > 0) g.pawn_attacks[1][sq] |= square_bit(sq - 9);
        if (file < 7 && row > 0) g.pawn_attacks[1][sq] |= square_bit(sq - 7);
        if (file > 0 && row < 7) g.pawn_attacks[0][sq] |= square_bit(sq + 7);
        if (file < 7 && row < 7) g.pawn_attacks[0][sq] |= square_bit(sq + 9);
    }
    for (int sq = 0; sq < 64; ++sq) {
        // Directions 0 and 2 are the opposite steps -9 and +9, so this depends on the order of
        // DIRECTION_STEP.
        g.diagonal_line[sq] = g.ray[0][sq] | g.ray[2][sq] | square_bit(sq);
        g.anti_diagonal_line[sq] = g.ray[1][sq] | g.ray[3][sq] | square_bit(sq);
    }
    for (int p = 0; p < 8; ++p)
        for (int inner = 0; inner < 64; ++inner) {
            // Shifts index bits 0..5 to places 1..6. With p = 2 and inner = 8, place 4 is occupied
            // and reach holds places 0, 1, 3 and 4, which is 27; the blocker itself is included.
            const int occupied = inner << 1;
            int reach = 0;
            for (int i = p + 1; i < 8; ++i) {
                reach |= 1 << i;
                if (occupied & (1 << i)) break;
            }
            for (int i = p - 1; i >= 0; --i) {
                reach |= 1 << i;
                if (occupied & (1 << i)) break;
            }
            g.line_reach[p][inner] = static_cast<unsigned char>(reach);
            for (int i = 0; i < 8; ++i)
                if (reach & (1 << i)) g.file_reach[p][inner] |= square_bit(i * 8);
        }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int rows = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
            const int files = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
            g.distance[a][b] = rows > files ? rows : files;
            g.direction[a][b] = NO_DIRECTION;
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                if (!(g.ray[d][a] & square_bit(b))) continue;
                g.direction[a][b] = static_cast<signed char>(d);
                // Cuts off b and everything beyond it: from 0 to 3, squares 1..7 lose 4..7 and
                // then 3, leaving 1 and 2.
                g.between[a][b] = g.ray[d][a] & ~g.ray[d][b] & ~square_bit(b);
            }
        }
    return g;
}

}  // namespace

// constinit makes the build fail if the tables cannot be computed at compile time, so other static
// initialisers can read them.
constinit const Geometry geometry = make_geometry();
