// The generator's board.
#include "men.h"

#include <cstdlib>

namespace bitbases {

Geometry::Geometry() {
    for (int sq = 0; sq < 64; ++sq) {
        int f = file_of(sq), r = rank_of(sq);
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
            std::uint64_t path = 0;
            int ff = f, rr = r;
            for (;;) {
                ff += DIRECTIONS[d][0];
                rr += DIRECTIONS[d][1];
                if (ff < 0 || ff > 7 || rr < 0 || rr > 7) break;
                int to = rr * 8 + ff;
                between[sq][to] = path;
                line[sq][to] = d < 4 ? 1 : 2;
                path |= 1ull << to;
            }
        }
    }
}

const Geometry& geometry() {
    static const Geometry g;
    return g;
}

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

Placement placement_of_men(const Men& m) {
    Placement p;
    p.king[0] = m.square[0];
    p.king[1] = m.square[1];
    for (int i = 2; i < m.n; ++i) p.square[i - 2] = m.square[i];
    return p;
}

bool attacked(const Men& m, int sq, int by, int ignore) {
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
                if (reach && (g.between[from][sq] & m.occupied) == 0) return true;
            }
        }
    }
    return false;
}

bool in_check(const Men& m, int side) { return attacked(m, m.square[side], side ^ 1); }

bool self_symmetric(const Men& m) {
    bool main = true, anti = true;
    for (int i = 0; i < m.n; ++i) {
        main = main && file_of(m.square[i]) == rank_of(m.square[i]);
        anti = anti && file_of(m.square[i]) + rank_of(m.square[i]) == 7;
    }
    return main || anti;
}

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

// Adds the move if it does not leave the mover's king attacked.
void add_if_legal(const Men& m, int side, Move mv, Move* out, int& count) {
    const Geometry& g = geometry();
    int from = m.square[mv.man];
    int king_sq = mv.man == side ? mv.to : m.square[side];
    std::uint64_t occupied = (m.occupied & ~(1ull << from)) | (1ull << mv.to);
    std::uint64_t target = 1ull << king_sq;
    for (int i = 0; i < m.n; ++i) {
        if (m.colour[i] == side || i == mv.captured) continue;
        int s = m.square[i];
        switch (m.type[i]) {
            case KING:
                if (g.king[s] & target) return;
                break;
            case KNIGHT:
                if (g.knight[s] & target) return;
                break;
            case PAWN:
                if (g.pawn_attack[side ^ 1][s] & target) return;
                break;
            default: {
                int line = g.line[s][king_sq];
                bool reach = m.type[i] == QUEEN ? line != 0 : line == (m.type[i] == ROOK ? 1 : 2);
                if (reach && (g.between[s][king_sq] & occupied) == 0) return;
            }
        }
    }
    if (mv.promotion != NO_MAN) {
        for (int t : {QUEEN, ROOK, BISHOP, KNIGHT}) {
            mv.promotion = t;
            out[count++] = mv;
        }
        return;
    }
    out[count++] = mv;
}

}  // namespace

int legal_moves(const Men& m, int side, Move* out) {
    const Geometry& g = geometry();
    int count = 0;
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
                if (!(m.occupied >> one & 1)) {
                    Move mv{i, one};
                    if (promotes) mv.promotion = QUEEN;
                    add_if_legal(m, side, mv, out, count);
                    int two = one + dir;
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

}  // namespace bitbases
