// The generator's board: the men of one endgame position (two kings and up to three pieces),
// attack tests and the moves forward and backward.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "bitbases/endgame.h"

namespace bitbases {

constexpr int MAX_MEN = 2 + MAX_PIECES;
constexpr int NO_MAN = -1;

struct Men {
    int n = 2;                                    // men on the board: kings 0 and 1, then the slots
    int square[MAX_MEN] = {};
    int type[MAX_MEN] = {KING, KING, 0, 0, 0};
    int colour[MAX_MEN] = {WHITE, BLACK, 0, 0, 0};
    std::uint64_t occupied = 0;

    void rebuild() {
        occupied = 0;
        for (int i = 0; i < n; ++i) occupied |= 1ull << square[i];
    }
    int man_on(int sq) const {
        for (int i = 0; i < n; ++i)
            if (square[i] == sq) return i;
        return NO_MAN;
    }
};

// The men of an endgame placed as a placement says.
Men men_of(const Endgame& eg, const Placement& p);
// The men of index `i` with `side` to move, or false when the index holds no such position (no
// placement, or the side not to move in check).
bool held_men(const Endgame& eg, std::uint64_t i, int side, Men& m);
// The placement of an endgame's men (in-table positions only).
Placement placement_of_men(const Men& m);

// Whether a man of `by` attacks the square; `ignore` is a man left out (a captured one).
bool attacked(const Men& m, int sq, int by, int ignore = NO_MAN);
// The same with the board's men standing on `occupied` (a move tried before it is made).
bool attacked_through(const Men& m, int sq, int by, int ignore, std::uint64_t occupied);
bool in_check(const Men& m, int side);
// All men on one long diagonal: the position equals its own mirror image there.
bool self_symmetric(const Men& m);

// A move: the man, its target, the man it captures, the piece a pawn becomes.
struct Move {
    int man;
    int to;
    int captured = NO_MAN;
    int promotion = NO_MAN;
    bool double_step = false;
};

// Legal moves of `side` (no en passant: stored positions have no en-passant right).
int legal_moves(const Men& m, int side, Move* out);
// Legal pawn moves of `side` that capture and promote nothing (single and double steps).
int pawn_pushes(const Men& m, int side, Move* out);
// Legal moves of `side` counted for the set-up: `inside` gets the moves that stay in the file (a
// move into a position that is its own mirror image counts twice when `weigh_mirrors`), the
// captures and promotions are listed in `out`; returns the number of legal moves.
int tally_moves(const Men& m, int side, bool weigh_mirrors, int& inside, Move* out, int& converted);

// The position after a move (captured man removed from the list, promotion applied); `slot_of`
// gets, for each man of the new position, its index in the old one.
Men after(const Men& m, const Move& mv, int slot_of[MAX_MEN]);

// The en-passant captures the opponent of `side` has after its double step `mv` from `m` (`c`
// the men after it): calls reply(capture) for each legal one.
template <class F>
void en_passant_replies(const Men& m, const Men& c, const Move& mv, int side, F&& reply) {
    const int passed = (m.square[mv.man] + mv.to) / 2;
    for (int j = 2; j < c.n; ++j) {
        if (c.type[j] != PAWN || c.colour[j] == side || rank_of(c.square[j]) != rank_of(mv.to) ||
            std::abs(file_of(c.square[j]) - file_of(mv.to)) != 1)
            continue;
        Men e = c;
        e.square[j] = passed;
        e.rebuild();
        e.occupied &= ~(1ull << e.square[mv.man]);
        if (attacked(e, e.square[side ^ 1], side, mv.man)) continue;
        reply(Move{j, passed, mv.man});
    }
}

// Men of `mover` that could have made their last move from `from` to their square without
// capturing or promoting: calls back(man, from) for each backward step.
template <class F>
void unmoves(const Men& m, int mover, F&& back);

// The indexes of the positions of `eg` from which `mover` reaches placement `p` (men `m`) by a
// move that captures and promotes nothing, without pawn moves when `no_pawns`; each is passed to
// `fetch` as it is found (to load its bytes ahead: the look-ups are far apart). Their count.
template <class F>
int predecessors(const Endgame& eg, const Placement& p, const Men& m, int mover, bool no_pawns, std::uint64_t* found,
                 F&& fetch) {
    int count = 0;
    unmoves(m, mover, [&](int man, int from) {
        if (no_pawns && m.type[man] == PAWN) return;
        Placement q = p;
        if (man < 2) q.king[man] = from;
        else q.square[man - 2] = from;
        std::uint64_t j = index_of(eg, q);
        if (j == UINT64_MAX) return;
        fetch(j);
        found[count++] = j;
    });
    return count;
}

// Precomputed steps and lines.
struct Geometry {
    std::array<std::uint64_t, 64> king{}, knight{};
    std::array<std::array<std::uint64_t, 64>, 2> pawn_attack{};
    std::array<std::array<std::uint64_t, 64>, 64> between{};
    std::array<std::array<std::uint8_t, 64>, 64> line{};  // 1 rank or file, 2 diagonal, 0 none
    Geometry();
};
const Geometry& geometry();

constexpr int DIRECTIONS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Each square a slider of this type reaches from `from` over empty squares (stops before a man;
// calls stop(sq) for the man it meets).
template <class F, class G>
void slide(int type, int from, std::uint64_t occupied, F&& empty, G&& stop) {
    int first = type == BISHOP ? 4 : 0, last = type == ROOK ? 4 : 8;
    for (int d = first; d < last; ++d) {
        int f = file_of(from), r = rank_of(from);
        for (;;) {
            f += DIRECTIONS[d][0];
            r += DIRECTIONS[d][1];
            if (f < 0 || f > 7 || r < 0 || r > 7) break;
            int sq = r * 8 + f;
            if (occupied >> sq & 1) {
                stop(sq);
                break;
            }
            empty(sq);
        }
    }
}

template <class F>
void unmoves(const Men& m, int mover, F&& back) {
    const Geometry& g = geometry();
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] != mover) continue;
        int sq = m.square[i];
        switch (m.type[i]) {
            case KING:
            case KNIGHT: {
                std::uint64_t steps = (m.type[i] == KING ? g.king[sq] : g.knight[sq]) & ~m.occupied;
                while (steps) {
                    back(i, __builtin_ctzll(steps));
                    steps &= steps - 1;
                }
                break;
            }
            case PAWN: {
                int dir = mover == WHITE ? -8 : 8;
                int start = mover == WHITE ? 1 : 6;
                int one = sq + dir;
                if (rank_of(one) == 0 || rank_of(one) == 7 || (m.occupied >> one & 1)) break;
                back(i, one);
                int two = one + dir;
                if (rank_of(two) == start && !(m.occupied >> two & 1)) back(i, two);
                break;
            }
            default:
                slide(m.type[i], sq, m.occupied, [&](int to) { back(i, to); }, [](int) {});
        }
    }
}

}  // namespace bitbases
