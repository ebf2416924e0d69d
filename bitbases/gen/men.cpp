// The generator's board.
#include "men.h"

#include <cstdlib>

namespace bitbases {

// Fills the lookup tables for every square by walking the board once. The masks are built by OR,
// and pairs of squares that share no line are never written, so the code depends on the tables
// starting at zero.
Geometry::Geometry() {
    for (int sq = 0; sq < 64; ++sq) {
        int f = file_of(sq), r = rank_of(sq);
        // File and rank are checked separately, so a step off the h-file is dropped instead of
        // wrapping to the a-file of the next rank.
        auto add = [&](std::uint64_t& mask, int df, int dr) {
            int ff = f + df, rr = r + dr;
            if (ff >= 0 && ff < 8 && rr >= 0 && rr < 8) mask |= 1ull << (rr * 8 + ff);
        };
        for (auto& d : DIRECTIONS) add(king[sq], d[0], d[1]);
        for (int df : {-2, -1, 1, 2})
            for (int dr : {-2, -1, 1, 2})
                if (std::abs(df) != std::abs(dr)) add(knight[sq], df, dr);
        add(pawn_attack[WHITE][sq], -1, 1);
        add(pawn_attack[WHITE][sq], 1, 1);
        add(pawn_attack[BLACK][sq], -1, -1);
        add(pawn_attack[BLACK][sq], 1, -1);
        for (int d = 0; d < 8; ++d) {
            // Holds the squares already passed on this ray. It is stored before `to` is added, so
            // `between` leaves out both ends: from square 0 to square 3 along the rank it holds
            // bits 1 and 2.
            std::uint64_t path = 0;
            int ff = f, rr = r;
            for (;;) {
                ff += DIRECTIONS[d][0];
                rr += DIRECTIONS[d][1];
                if (ff < 0 || ff > 7 || rr < 0 || rr > 7) break;
                int to = rr * 8 + ff;
                between[sq][to] = path;
                // 1 marks a rank or file, 2 a diagonal; this needs the four straight directions to
                // come first in DIRECTIONS. An entry left at 0 means no slider can go from one
                // square to the other.
                line[sq][to] = d < 4 ? 1 : 2;
                path |= 1ull << to;
            }
        }
    }
}

const Geometry& geometry() {
    // Built on the first call and shared from then on. Static storage is zeroed before the
    // constructor runs, which gives the tables their empty start.
    static const Geometry g;
    return g;
}

// Puts the kings in slots 0 and 1, so that a side's number is also its king's slot, and the pieces
// from slot 2 in the endgame's own order. Only the kings' squares are set here, not their type or
// colour.
Men men_of(const Endgame& eg, const Placement& p) {
    Men m;
    m.n = 2 + eg.pieces;
    m.square[0] = p.king[0];
    m.square[1] = p.king[1];
    for (int i = 0; i < eg.pieces; ++i) {
        m.square[2 + i] = p.square[i];
        m.type[2 + i] = eg.type[i];
        m.colour[2 + i] = eg.colour[i];
    }
    m.rebuild();
    return m;
}

// False when the index has no placement, or when the side that has just moved stands in check,
// which no legal move can leave. In the second case `m` has been filled all the same.
bool held_men(const Endgame& eg, std::uint64_t i, int side, Men& m) {
    Placement p;
    if (!placement_of(eg, i, p)) return false;
    m = men_of(eg, p);
    return !in_check(m, side ^ 1);
}

// The reverse of men_of. The pieces must still be in the order of the endgame the placement is
// meant for; after a capture or promotion that is a different endgame.
Placement placement_of_men(const Men& m) {
    Placement p;
    p.king[0] = m.square[0];
    p.king[1] = m.square[1];
    for (int i = 2; i < m.n; ++i) p.square[i - 2] = m.square[i];
    return p;
}

bool attacked(const Men& m, int sq, int by, int ignore) { return attacked_through(m, sq, by, ignore, m.occupied); }

// `occupied` decides only what blocks a slider; the attackers' squares still come from `m`. That
// lets a move be tested without building the new board, with `ignore` naming the man it captures.
bool attacked_through(const Men& m, int sq, int by, int ignore, std::uint64_t occupied) {
    const Geometry& g = geometry();
    std::uint64_t target = 1ull << sq;
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] != by || i == ignore) continue;
        int from = m.square[i];
        switch (m.type[i]) {
            case KING:
                if (g.king[from] & target) return true;
                break;
            case KNIGHT:
                if (g.knight[from] & target) return true;
                break;
            case PAWN:
                if (g.pawn_attack[by][from] & target) return true;
                break;
            default: {
                int line = g.line[from][sq];
                bool reach = m.type[i] == QUEEN ? line != 0 : line == (m.type[i] == ROOK ? 1 : 2);
                // Neither end is in `between`, so a man standing on `sq` does not shield it.
                if (reach && (g.between[from][sq] & occupied) == 0) return true;
            }
        }
    }
    return false;
}

bool in_check(const Men& m, int side) { return attacked(m, m.square[side], side ^ 1); }

// True when every man stands on the same long diagonal, so that reflecting the board in it moves
// none of them.
bool self_symmetric(const Men& m) {
    bool main = true, anti = true;
    for (int i = 0; i < m.n; ++i) {
        main = main && file_of(m.square[i]) == rank_of(m.square[i]);
        anti = anti && file_of(m.square[i]) + rank_of(m.square[i]) == 7;
    }
    return main || anti;
}

// Closes the gap a captured man leaves and notes in `slot_of` where each man came from: with four
// men and slot 2 captured, the new slots 0, 1, 2 come from 0, 1, 3. Kings are never captured by
// the generated moves, so they keep slots 0 and 1. A double step is not recorded in the result.
Men after(const Men& m, const Move& mv, int slot_of[MAX_MEN]) {
    Men c;
    c.n = 0;
    for (int i = 0; i < m.n; ++i) {
        if (i == mv.captured) continue;
        c.square[c.n] = i == mv.man ? mv.to : m.square[i];
        c.type[c.n] = i == mv.man && mv.promotion != NO_MAN ? mv.promotion : m.type[i];
        c.colour[c.n] = m.colour[i];
        slot_of[c.n] = i;
        ++c.n;
    }
    c.rebuild();
    return c;
}

namespace {

// Whether the move leaves the mover's king unattacked.
bool legal(const Men& m, int side, const Move& mv) {
    int king_sq = mv.man == side ? mv.to : m.square[side];
    // The square left must be emptied: a king on e1 stepping to f1 away from a rook on a1 would
    // otherwise be hidden behind its own old square.
    std::uint64_t occupied = (m.occupied & ~(1ull << m.square[mv.man])) | (1ull << mv.to);
    return !attacked_through(m, king_sq, side ^ 1, mv.captured, occupied);
}

// Adds the move if it does not leave the mover's king attacked.
void add_if_legal(const Men& m, int side, Move mv, Move* out, int& count) {
    if (!legal(m, side, mv)) return;
    // Legality depends on the squares alone, so one test serves all four promotions. The type
    // passed in only marks the move as a promotion, and `out` needs room for four entries.
    if (mv.promotion != NO_MAN) {
        for (int t : {QUEEN, ROOK, BISHOP, KNIGHT}) {
            mv.promotion = t;
            out[count++] = mv;
        }
        return;
    }
    out[count++] = mv;
}

constexpr std::uint64_t MAIN_DIAGONAL = 0x8040201008040201ull;
constexpr std::uint64_t ANTI_DIAGONAL = 0x0102040810204080ull;

// Both callbacks feed one mask; the caller separates quiet moves from captures by the occupied
// squares.
std::uint64_t slider_targets(int type, int from, std::uint64_t occupied) {
    std::uint64_t targets = 0;
    slide(type, from, occupied, [&](int to) { targets |= 1ull << to; }, [&](int to) { targets |= 1ull << to; });
    return targets;
}

}  // namespace

int legal_moves(const Men& m, int side, Move* out) {
    const Geometry& g = geometry();
    int count = 0;
    // Refuses squares held by an own man or by the enemy king.
    auto target = [&](int i, int to) {
        int victim = m.man_on(to);
        if (victim != NO_MAN && (m.colour[victim] == side || m.type[victim] == KING)) return;
        Move mv{i, to, victim};
        add_if_legal(m, side, mv, out, count);
    };
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] != side) continue;
        int sq = m.square[i];
        switch (m.type[i]) {
            case KING:
            case KNIGHT: {
                std::uint64_t steps = m.type[i] == KING ? g.king[sq] : g.knight[sq];
                while (steps) {
                    target(i, __builtin_ctzll(steps));
                    steps &= steps - 1;
                }
                break;
            }
            case PAWN: {
                int dir = side == WHITE ? 8 : -8;
                int last = side == WHITE ? 7 : 0;
                int one = sq + dir;
                bool promotes = rank_of(one) == last;
                // Needs a pawn that is not on its last rank, or `one` would lie off the board.
                if (!(m.occupied >> one & 1)) {
                    Move mv{i, one};
                    if (promotes) mv.promotion = QUEEN;
                    add_if_legal(m, side, mv, out, count);
                    int two = one + dir;
                    // Reached only when the first square is empty, so a pawn cannot jump a man;
                    // the rank test comes first and keeps `two` on the board.
                    if (rank_of(sq) == (side == WHITE ? 1 : 6) && !(m.occupied >> two & 1)) {
                        Move dbl{i, two};
                        dbl.double_step = true;
                        add_if_legal(m, side, dbl, out, count);
                    }
                }
                std::uint64_t hits = g.pawn_attack[side][sq];
                while (hits) {
                    int to = __builtin_ctzll(hits);
                    hits &= hits - 1;
                    int victim = m.man_on(to);
                    // A diagonal step needs an enemy man on the square, so en passant is not among
                    // the moves returned.
                    if (victim == NO_MAN || m.colour[victim] == side || m.type[victim] == KING) continue;
                    Move mv{i, to, victim};
                    if (promotes) mv.promotion = QUEEN;
                    add_if_legal(m, side, mv, out, count);
                }
                break;
            }
            default:
                slide(m.type[i], sq, m.occupied, [&](int to) { target(i, to); }, [&](int to) { target(i, to); });
        }
    }
    return count;
}

// Only pushes that keep the pawn a pawn: promotions and captures are left out. The loop starts at
// 2 because the kings hold the first slots.
int pawn_pushes(const Men& m, int side, Move* out) {
    int count = 0;
    const int dir = side == WHITE ? 8 : -8;
    for (int i = 2; i < m.n; ++i) {
        if (m.colour[i] != side || m.type[i] != PAWN) continue;
        const int sq = m.square[i], one = sq + dir;
        if (rank_of(one) == (side == WHITE ? 7 : 0) || (m.occupied >> one & 1)) continue;
        add_if_legal(m, side, Move{i, one}, out, count);
        const int two = one + dir;
        if (rank_of(sq) == (side == WHITE ? 1 : 6) && !(m.occupied >> two & 1)) {
            Move dbl{i, two};
            dbl.double_step = true;
            add_if_legal(m, side, dbl, out, count);
        }
    }
    return count;
}

// Returns the number of legal moves, each promotion counted as four. Captures and promotions are
// written to `out` and counted in `converted`; the rest, which keep the same men, are only
// counted, in `inside`.
int tally_moves(const Men& m, int side, bool weigh_mirrors, int& inside, Move* out, int& converted) {
    const Geometry& g = geometry();
    inside = 0;
    converted = 0;
    int total = 0;
    int king_sq = m.square[side];
    std::uint64_t own = 0, enemy_king = 1ull << m.square[side ^ 1];
    for (int i = 0; i < m.n; ++i)
        if (m.colour[i] == side) own |= 1ull << m.square[i];
    // Men pinned to their king, and whether it is in check: their moves are tested one by one.
    bool check = attacked(m, king_sq, side ^ 1);
    unsigned pinned = 0;
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] == side || m.type[i] == KING || m.type[i] == KNIGHT || m.type[i] == PAWN) continue;
        int s = m.square[i], line = g.line[s][king_sq];
        bool reach = m.type[i] == QUEEN ? line != 0 : line == (m.type[i] == ROOK ? 1 : 2);
        if (!reach) continue;
        std::uint64_t between = g.between[s][king_sq] & m.occupied;
        // Pinned means exactly one man stands between slider and king, and it is an own one;
        // `between & (between - 1)` is zero only for a single bit.
        if (between && !(between & (between - 1)) && (between & own)) pinned |= 1u << m.man_on(__builtin_ctzll(between));
    }
    unsigned off_main = 0, off_anti = 0;
    for (int i = 0; i < m.n; ++i) {
        if (!(MAIN_DIAGONAL >> m.square[i] & 1)) off_main |= 1u << i;
        if (!(ANTI_DIAGONAL >> m.square[i] & 1)) off_anti |= 1u << i;
    }
    // Counts a quiet move twice if it brings the last man onto a long diagonal where all the
    // others already stand: five targets with one on that diagonal weigh 6. The other king cannot
    // be on both diagonals, so at most one of the two additions applies.
    auto weight = [&](int i, std::uint64_t quiet) {
        int w = __builtin_popcountll(quiet);
        if (!weigh_mirrors) return w;
        if ((off_main & ~(1u << i)) == 0) w += __builtin_popcountll(quiet & MAIN_DIAGONAL);
        if ((off_anti & ~(1u << i)) == 0) w += __builtin_popcountll(quiet & ANTI_DIAGONAL);
        return w;
    };
    // Also takes promotions onto an empty square, where no man is captured. The total grows by
    // what was really written: four for a legal promotion, one for a legal capture, none for an
    // illegal move.
    auto capture = [&](int i, int to, int promotion) {
        Move mv{i, to, m.man_on(to), promotion};
        int before = converted;
        add_if_legal(m, side, mv, out, converted);
        total += converted - before;
    };
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] != side) continue;
        int sq = m.square[i];
        // Out of check, an unpinned man other than the king cannot expose the king, so its quiet
        // moves skip the costly attack test.
        bool tested = check || (pinned >> i & 1) || m.type[i] == KING;
        std::uint64_t quiet = 0, captures = 0;
        if (m.type[i] == PAWN) {
            int dir = side == WHITE ? 8 : -8;
            int one = sq + dir;
            bool promotes = rank_of(one) == (side == WHITE ? 7 : 0);
            std::uint64_t hits = g.pawn_attack[side][sq] & m.occupied & ~own & ~enemy_king;
            if (promotes) {
                if (!(m.occupied >> one & 1)) capture(i, one, QUEEN);
                for (; hits; hits &= hits - 1) capture(i, __builtin_ctzll(hits), QUEEN);
                // Every move of this pawn changes the material, so nothing is added to `inside`.
                continue;
            }
            if (!(m.occupied >> one & 1)) {
                quiet |= 1ull << one;
                int two = one + dir;
                if (rank_of(sq) == (side == WHITE ? 1 : 6) && !(m.occupied >> two & 1)) quiet |= 1ull << two;
            }
            captures = hits;
        } else {
            std::uint64_t reach = m.type[i] == KING     ? g.king[sq]
                                  : m.type[i] == KNIGHT ? g.knight[sq]
                                                        : slider_targets(m.type[i], sq, m.occupied);
            quiet = reach & ~m.occupied;
            captures = reach & m.occupied & ~own & ~enemy_king;
        }
        if (tested) {
            std::uint64_t ok = 0;
            for (std::uint64_t q = quiet; q; q &= q - 1) {
                Move mv{i, __builtin_ctzll(q)};
                if (legal(m, side, mv)) ok |= 1ull << mv.to;
            }
            quiet = ok;
        }
        total += __builtin_popcountll(quiet);
        // Weighed only after illegal targets are removed. With mirrors weighed, `inside` can
        // exceed the number of quiet moves in the total.
        inside += weight(i, quiet);
        for (; captures; captures &= captures - 1) capture(i, __builtin_ctzll(captures), NO_MAN);
    }
    return total;
}

}  // namespace bitbases
