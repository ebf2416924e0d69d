#include "board/movegen.h"

#include <cstring>
#include <initializer_list>

namespace {

// A victim worth this much less than its attacker still counts as an even trade.
constexpr int EVEN_TRADE_MARGIN = 49;

const Move no_killers[MAX_PLY] = {};
const int no_history[64][64] = {};

}  // namespace

// The search thread's own tables (board/thread_state.h).
PER_THREAD GeneratorTables generator_tables{no_killers, no_killers, no_killers, no_history, MAX_PLY};

namespace {

// The small helpers below are forced inline so that the list and its count stay in registers
// of the one generation loop.
#define GEN_INLINE [[gnu::always_inline]] inline

// Killer squares of the current ply packed as from * 64 + to, read once per generation; -1
// where the table does not apply. A generated move never packs to a killer it is not.
struct Killers {
    int mate = -1;
    int k1 = -1;
    int k1_old = -1;
    int k2 = -1;
    int k2_old = -1;
    // Target squares of the killers above: a quiet move to any other square is none of them.
    Bitboard targets = 0;
};

// The empty move (a8-a8) is no generated move; it packs to -1 so that it matches nothing.
inline int pack(const Move& m) { return (m.from | m.to) ? m.from * 64 + m.to : -1; }

inline Killers current_killers() {
    Killers k;
    const int ply = pos.ply;
    if (ply < 0 || ply >= generator_tables.plies) return k;
    k.mate = pack(generator_tables.mate_killer[ply]);
    k.k1 = pack(generator_tables.killer1[ply]);
    k.k2 = pack(generator_tables.killer2[ply]);
    if (ply > 1) {
        k.k1_old = pack(generator_tables.killer1[ply - 2]);
        k.k2_old = pack(generator_tables.killer2[ply - 2]);
    }
    for (int key : {k.mate, k.k1, k.k2, k.k1_old, k.k2_old})
        if (key >= 0) k.targets |= square_bit(key & 63);
    return k;
}

// One generation: the list being filled and what scoring needs.
// CHECKED: the list may overflow (a hand-made position), so every move is counted against its
// room; a generation whose moves cannot exceed it (most_moves) leaves that test out.
template <bool CHECKED>
struct GenOf {
    static constexpr bool checked = CHECKED;
    Move* list;
    int count;
    int side;
    Killers killers;
};

GEN_INLINE int quiet_score(const Killers& k, int from, int to) {
    if (!((k.targets >> to) & 1)) return generator_tables.history[from][to];
    const int key = from * 64 + to;
    if (key == k.mate) return SCORE_MATE_KILLER;
    if (key == k.k1) return SCORE_KILLER1;
    if (key == k.k1_old) return SCORE_KILLER1_OLD;
    if (key == k.k2) return SCORE_KILLER2;
    if (key == k.k2_old) return SCORE_KILLER2_OLD;
    return generator_tables.history[from][to];
}

// A capture looks bad when the victim is clearly worth less than the attacker and an enemy pawn
// guards the target.
GEN_INLINE bool looks_bad(int from, int to) {
    const int victim = pos.piece[to];
    const int attacker = pos.piece[from];
    if (victim == EMPTY || attacker == EMPTY) return false;
    if (piece_value[victim] >= piece_value[attacker] - EVEN_TRADE_MARGIN) return false;
    const int c = pos.color[from];
    // The enemy pawns guarding `to` stand where a pawn of the mover's colour on `to` would take.
    return (geometry.pawn_attacks[c][to] & pos.piece_bb[1 - c][PAWN]) != 0;
}

GEN_INLINE int capture_score(int from, int to) {
    const int base = 100 * pos.piece[to] - pos.piece[from];
    return base + (looks_bad(from, to) ? SCORE_BAD_CAPTURE : SCORE_GOOD_CAPTURE);
}

// A list holds MAX_MOVES moves; a hand-made position with more pseudo-legal moves (dozens of
// queens) loses the rest rather than writing past the list.
GEN_INLINE void emit(auto& g, int from, int to, int type, int score) {
    if (g.checked && g.count >= MAX_MOVES) [[unlikely]]
        return;
    Move& m = g.list[g.count++];
    m.from = from;
    m.to = to;
    m.type = type;
    m.score = score;
}

// Main-search scoring for a move whose target is empty on the board.
GEN_INLINE void add_quiet(auto& g, int from, int to, int type) { emit(g, from, to, type, quiet_score(g.killers, from, to)); }

GEN_INLINE void add_move(auto& g, int from, int to, int type) {
    int score;
    switch (type) {
        case MOVE_PROMO_Q: score = SCORE_PROMO_Q; break;
        case MOVE_PROMO_N: score = SCORE_PROMO_N; break;
        case MOVE_PROMO_R: score = SCORE_PROMO_R; break;
        case MOVE_PROMO_B: score = SCORE_PROMO_B; break;
        default: score = pos.color[to] == EMPTY ? quiet_score(g.killers, from, to) : capture_score(from, to);
    }
    emit(g, from, to, type, score);
}

GEN_INLINE void add_promotions(auto& g, int from, int to) {
    emit(g, from, to, MOVE_PROMO_Q, SCORE_PROMO_Q);
    emit(g, from, to, MOVE_PROMO_R, SCORE_PROMO_R);
    emit(g, from, to, MOVE_PROMO_B, SCORE_PROMO_B);
    emit(g, from, to, MOVE_PROMO_N, SCORE_PROMO_N);
}

GEN_INLINE void add_capture(auto& g, int from, int to, int type) {
    int score;
    if (type == MOVE_PROMO_Q)
        score = SCORE_PROMO_Q;
    else if (pos.color[to] == EMPTY)
        score = QSCORE_EP;
    else if (looks_bad(from, to))
        score = QSCORE_BAD_CAPTURE;
    else
        score = 100 * pos.piece[to] - pos.piece[from] + SCORE_GOOD_CAPTURE;
    emit(g, from, to, type, score);
}

GEN_INLINE void add_pawn_capture(auto& g, int from, int to) {
    add_capture(g, from, to, (to < 8 || to > 55) ? MOVE_PROMO_Q : MOVE_NORMAL);
}

// One ray of a slider: the empty squares up to the first piece, then that piece if it is an
// enemy's.
template <int D>
GEN_INLINE void slide(auto& g, int s) {
    const int blocker = first_blocker(D, s, pos.occupied);
    // The ray from the blocker goes on to the same edge.
    const int empty = geometry.ray_length[D][s] - (blocker < 0 ? 0 : geometry.ray_length[D][blocker] + 1);
    const signed char* ray = geometry.ray_square[D][s];
    for (int i = 0; i < empty; ++i) add_quiet(g, s, ray[i], MOVE_NORMAL);
    if (blocker < 0 || pos.color[blocker] == g.side) return;
    emit(g, s, blocker, MOVE_NORMAL, capture_score(s, blocker));
}

// The four diagonals (FIRST_DIAGONAL) or straight lines (FIRST_STRAIGHT), in the geometry's order.
// A captures-only list takes each ray's reach on the enemy pieces, at most the one blocker.
template <int FIRST, bool CAPTURES_ONLY>
GEN_INLINE void four_rays(auto& g, int s) {
    if (CAPTURES_ONLY) {
        const Bitboard hits = (FIRST == FIRST_STRAIGHT ? straight_attacks(s, pos.occupied) : diagonal_attacks(s, pos.occupied)) &
                              pos.color_bb[1 - g.side];
        if (!hits) return;
        const Bitboard r0 = hits & geometry.ray[FIRST][s];
        const Bitboard r1 = hits & geometry.ray[FIRST + 1][s];
        const Bitboard r2 = hits & geometry.ray[FIRST + 2][s];
        const Bitboard r3 = hits & geometry.ray[FIRST + 3][s];
        if (r0) add_capture(g, s, first_square(r0), MOVE_NORMAL);
        if (r1) add_capture(g, s, first_square(r1), MOVE_NORMAL);
        if (r2) add_capture(g, s, first_square(r2), MOVE_NORMAL);
        if (r3) add_capture(g, s, first_square(r3), MOVE_NORMAL);
        return;
    }
    slide<FIRST>(g, s);
    slide<FIRST + 1>(g, s);
    slide<FIRST + 2>(g, s);
    slide<FIRST + 3>(g, s);
}

// Knight or king steps in the geometry's order; an own piece's square is skipped. A
// captures-only list skips the walk when no target holds an enemy piece.
template <bool CAPTURES_ONLY>
GEN_INLINE void steps(auto& g, int s, const StepTargets& t, Bitboard targets) {
    if (CAPTURES_ONLY && !(targets & pos.color_bb[1 - g.side])) return;
    for (int i = 0; i < t.count; ++i) {
        const int to = t.to[i];
        const int c = pos.color[to];
        if (c == g.side) continue;
        if (c == EMPTY) {
            if (!CAPTURES_ONLY) add_quiet(g, s, to, MOVE_NORMAL);
        } else if (CAPTURES_ONLY) {
            add_capture(g, s, to, MOVE_NORMAL);
        } else {
            emit(g, s, to, MOVE_NORMAL, capture_score(s, to));
        }
    }
}

// The knight's order -6, -10, -15, -17, +6, +10, +15, +17 is the targets below it highest first,
// then those above lowest first; a captures-only list walks its few enemy targets that way.
template <bool CAPTURES_ONLY>
GEN_INLINE void knight_moves(auto& g, int s) {
    if (!CAPTURES_ONLY) return steps<false>(g, s, geometry.knight_steps[s], geometry.knight_targets[s]);
    Bitboard hits = geometry.knight_targets[s] & pos.color_bb[1 - g.side];
    if (!hits) return;
    for (Bitboard below = hits & (square_bit(s) - 1); below;) {
        const int to = last_square(below);
        below ^= square_bit(to);
        hits ^= square_bit(to);
        add_capture(g, s, to, MOVE_NORMAL);
    }
    while (hits) add_capture(g, s, pop_first_square(hits), MOVE_NORMAL);
}

template <bool CAPTURES_ONLY>
GEN_INLINE void king_moves(auto& g, int s) {
    steps<CAPTURES_ONLY>(g, s, geometry.king_steps[s], geometry.king_targets[s]);
}

// A pawn target on the last rank becomes the four promotions.
GEN_INLINE void add_pawn_move(auto& g, int from, int to) {
    if (to < 8 || to > 55)
        add_promotions(g, from, to);
    else
        add_move(g, from, to, MOVE_NORMAL);
}

GEN_INLINE void white_pawn_moves(auto& g, int s) {
    // A pawn on its own last rank (possible only in a hand-made set-up) has no move.
    if (s < 8) return;
    const int f = s & 7;
    if (f > 0 && pos.color[s - 9] == BLACK) add_pawn_move(g, s, s - 9);
    if (f < 7 && pos.color[s - 7] == BLACK) add_pawn_move(g, s, s - 7);
    if (pos.color[s - 8] == EMPTY) {
        add_pawn_move(g, s, s - 8);
        if ((s >> 3) == 6 && pos.color[s - 16] == EMPTY) add_quiet(g, s, s - 16, MOVE_DOUBLE);
    }
}

GEN_INLINE void black_pawn_moves(auto& g, int s) {
    if (s > 55) return;
    const int f = s & 7;
    if (f > 0 && pos.color[s + 7] == WHITE) add_pawn_move(g, s, s + 7);
    if (f < 7 && pos.color[s + 9] == WHITE) add_pawn_move(g, s, s + 9);
    if (pos.color[s + 8] == EMPTY) {
        add_pawn_move(g, s, s + 8);
        if ((s >> 3) == 1 && pos.color[s + 16] == EMPTY) add_quiet(g, s, s + 16, MOVE_DOUBLE);
    }
}

inline void white_pawn_captures(auto& g, int s) {
    if (s < 8) return;
    const int f = s & 7;
    if (s < 16 && pos.color[s - 8] == EMPTY) add_capture(g, s, s - 8, MOVE_PROMO_Q);
    if (f > 0 && pos.color[s - 9] == BLACK) add_pawn_capture(g, s, s - 9);
    if (f < 7 && pos.color[s - 7] == BLACK) add_pawn_capture(g, s, s - 7);
}

inline void black_pawn_captures(auto& g, int s) {
    if (s > 55) return;
    const int f = s & 7;
    if (s > 47 && pos.color[s + 8] == EMPTY) add_capture(g, s, s + 8, MOVE_PROMO_Q);
    if (f > 0 && pos.color[s + 7] == WHITE) add_pawn_capture(g, s, s + 7);
    if (f < 7 && pos.color[s + 9] == WHITE) add_pawn_capture(g, s, s + 9);
}

// En-passant captures onto ep; the pawn to be taken must stand behind it (a hand-made set-up
// may name a square no pawn passed over).
template <bool CAPTURES_ONLY>
inline void en_passant_moves(auto& g) {
    const int ep = pos.ep;
    if (ep < 0 || ep > 63) return;
    const int side = g.side;
    const int f = ep & 7;
    int from[2];
    int n = 0;
    int victim;
    if (side == WHITE) {
        victim = ep + 8;
        if (f > 0 && ep + 7 <= 63) from[n++] = ep + 7;
        if (f < 7 && ep + 9 <= 63) from[n++] = ep + 9;
    } else {
        victim = ep - 8;
        if (f > 0 && ep - 9 >= 0) from[n++] = ep - 9;
        if (f < 7 && ep - 7 >= 0) from[n++] = ep - 7;
    }
    if (victim < 0 || victim > 63 || pos.piece[victim] != PAWN || pos.color[victim] != 1 - side) return;
    for (int i = 0; i < n; ++i) {
        if (pos.piece[from[i]] != PAWN || pos.color[from[i]] != side) continue;
        if (CAPTURES_ONLY)
            add_capture(g, from[i], ep, MOVE_EP);
        else
            add_move(g, from[i], ep, MOVE_EP);
    }
}

inline void castling_moves(auto& g) {
    const int side = g.side;
    const int k = pos.king_square[side];
    if (k < 0 || k > 63) return;
    if (side == WHITE) {
        if (!(pos.castle & (CASTLE_WK | CASTLE_WQ)) || !variant_has_castling()) return;
        if (pos.castle & CASTLE_WK) add_move(g, k, G1, MOVE_CASTLE);
        if (pos.castle & CASTLE_WQ) add_move(g, k, C1, MOVE_CASTLE);
    } else {
        if (!(pos.castle & (CASTLE_BK | CASTLE_BQ)) || !variant_has_castling()) return;
        if (pos.castle & CASTLE_BK) add_move(g, k, G8, MOVE_CASTLE);
        if (pos.castle & CASTLE_BQ) add_move(g, k, C8, MOVE_CASTLE);
    }
}

// The side's pawns with a capture or a promotion by a push: the only pawns a captures-only list
// looks at.
inline Bitboard pawns_with_captures(int side) {
    const Bitboard pawns = pos.piece_bb[side][PAWN];
    const Bitboard empty = ~pos.occupied;
    if (side == WHITE) {
        const Bitboard black = pos.color_bb[BLACK];
        return pawns & (((black << 9) & ~FILE_A) | ((black << 7) & ~FILE_H) | ((empty << 8) & RANK_7));
    }
    const Bitboard white = pos.color_bb[WHITE];
    return pawns & (((white >> 7) & ~FILE_A) | ((white >> 9) & ~FILE_H) | ((empty >> 8) & RANK_2));
}

// The moves of the piece of the side to move on s.
template <bool CAPTURES_ONLY>
GEN_INLINE void piece_moves(auto& g, int s, int piece) {
    switch (piece) {
        case PAWN:
            if (CAPTURES_ONLY)
                g.side == WHITE ? white_pawn_captures(g, s) : black_pawn_captures(g, s);
            else
                g.side == WHITE ? white_pawn_moves(g, s) : black_pawn_moves(g, s);
            break;
        case KNIGHT: knight_moves<CAPTURES_ONLY>(g, s); break;
        case BISHOP: four_rays<FIRST_DIAGONAL, CAPTURES_ONLY>(g, s); break;
        case ROOK: four_rays<FIRST_STRAIGHT, CAPTURES_ONLY>(g, s); break;
        case QUEEN:
            four_rays<FIRST_DIAGONAL, CAPTURES_ONLY>(g, s);
            four_rays<FIRST_STRAIGHT, CAPTURES_ONLY>(g, s);
            break;
        case KING: king_moves<CAPTURES_ONLY>(g, s); break;
        default: break;
    }
}

// The most moves the side's pieces can have in one list: a pawn's four promotions on each of
// three targets, the other pieces' reach on an empty board, two castlings and two en-passant
// captures.
inline int most_moves(int side) {
    const int* n = pos.piece_count[side];
    const Bitboard kings = pos.piece_bb[side][KING];
    const int king_count = (kings & (kings - 1)) ? square_count(kings) : (kings != 0);
    return 12 * n[PAWN] + 8 * n[KNIGHT] + 13 * n[BISHOP] + 14 * n[ROOK] + 27 * n[QUEEN] + 8 * king_count + 4;
}

// Pieces in square order from a8.
template <bool CAPTURES_ONLY, bool CHECKED>
inline int generate_with(Move* list) {
    GenOf<CHECKED> g{list, 0, pos.side, {}};
    if (!CAPTURES_ONLY) g.killers = current_killers();
    const int side = g.side;
    Bitboard pieces = pos.color_bb[side];
    if (CAPTURES_ONLY) pieces ^= pos.piece_bb[side][PAWN] ^ pawns_with_captures(side);
    for (Bitboard own = pieces; own;) {
        const int s = pop_first_square(own);
        piece_moves<CAPTURES_ONLY>(g, s, pos.piece[s]);
    }
    if (!CAPTURES_ONLY) castling_moves(g);
    en_passant_moves<CAPTURES_ONLY>(g);
    return g.count;
}

// A full list that might overflow (a hand-made position): out of the way of the usual one.
[[gnu::noinline, gnu::cold]] int generate_full_checked(Move* list) { return generate_with<false, true>(list); }

// A full list that cannot overflow is made without counting each move against the room; a
// captures list (a few moves) is counted rather than bounded first.
template <bool CAPTURES_ONLY>
inline int generate(Move* list) {
    if constexpr (CAPTURES_ONLY) {
        return generate_with<true, true>(list);
    } else {
        if (most_moves(pos.side) > MAX_MOVES) return generate_full_checked(list);
        return generate_with<false, false>(list);
    }
}

// The moves of the full list that may answer a check (may_evade): king moves and castlings,
// en-passant captures, and other moves ending on `answers`. A pawn's moves are the full list's,
// filtered; the other pieces' targets are their reach on `answers`, by piece type; so the moves
// come in another order than there. -1 when the full list might hold more than MAX_MOVES moves,
// so that it would lose some.
inline int generate_answers(Move* list, Bitboard answers) {
    const int side = pos.side;
    const Bitboard* own = pos.piece_bb[side];
    const Bitboard kings = own[KING];
    if (most_moves(side) > MAX_MOVES) return -1;
    GenOf<false> g{list, 0, side, current_killers()};
    const Bitboard occupied = pos.occupied;
    const Bitboard open_answers = answers & ~pos.color_bb[side];
    auto add_targets = [&g](int s, Bitboard targets) {
        for (Bitboard t = targets; t;) {
            const int to = pop_first_square(t);
            if (pos.color[to] == EMPTY) add_quiet(g, s, to, MOVE_NORMAL);
            else emit(g, s, to, MOVE_NORMAL, capture_score(s, to));
        }
    };
    for (Bitboard b = own[PAWN]; b;) {
        const int s = pop_first_square(b);
        const Bitboard bit = square_bit(s);
        const Bitboard ahead = side == WHITE ? (bit >> 8) | (bit >> 16) : (bit << 8) | (bit << 16);
        if (!((geometry.pawn_attacks[side][s] | ahead) & answers)) continue;
        const int first = g.count;
        side == WHITE ? white_pawn_moves(g, s) : black_pawn_moves(g, s);
        int kept = first;
        for (int i = first; i < g.count; ++i)
            if ((answers >> g.list[i].to) & 1) g.list[kept++] = g.list[i];
        g.count = kept;
    }
    for (Bitboard b = own[KNIGHT]; b;) {
        const int s = pop_first_square(b);
        add_targets(s, geometry.knight_targets[s] & open_answers);
    }
    // A queen's diagonal and straight targets are apart: two passes list each once.
    for (Bitboard b = own[BISHOP] | own[QUEEN]; b;) {
        const int s = pop_first_square(b);
        if (geometry.diagonal_lines[s] & answers) add_targets(s, diagonal_attacks(s, occupied) & open_answers);
    }
    for (Bitboard b = own[ROOK] | own[QUEEN]; b;) {
        const int s = pop_first_square(b);
        if (geometry.straight_lines[s] & answers) add_targets(s, straight_attacks(s, occupied) & open_answers);
    }
    for (Bitboard b = kings; b;) king_moves<false>(g, pop_first_square(b));
    castling_moves(g);
    en_passant_moves<false>(g);
    return g.count;
}

}  // namespace

int variant_has_castling() {
    return variant_is("normal") || variant_is("fischerandom");
}

void use_ordering_tables(const Move* mate_killer, const Move* killer1, const Move* killer2,
                         const int (*history_score)[64], int plies) {
    if (!mate_killer || !killer1 || !killer2 || !history_score || plies <= 0) return;
    generator_tables.mate_killer = mate_killer;
    generator_tables.killer1 = killer1;
    generator_tables.killer2 = killer2;
    generator_tables.history = history_score;
    generator_tables.plies = plies;
}

int generate_moves(Move* list) { return generate<false>(list); }

int generate_captures(Move* list) { return generate<true>(list); }

int generate_check_answers(Move* list, Bitboard answers) { return generate_answers(list, answers); }

int move_type_from_text(int from, int to, const char* text) {
    if (!text || from < 0 || from > 63 || to < 0 || to > 63) return 0;
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return 0;
    if (variant_is("normal") && pos.piece[from] == KING) {
        if (text[0] == 'e' && (text[1] == '8' || text[1] == '1') && (text[2] == 'g' || text[2] == 'c') &&
            (text[3] == '1' || text[3] == '8'))
            return MOVE_CASTLE;
        return 0;
    }
    if (pos.piece[from] != PAWN) return 0;
    if (pos.ep != NO_SQUARE && to == pos.ep) return MOVE_EP;
    if ((text[1] == '2' && text[3] == '4') || (text[1] == '7' && text[3] == '5')) return MOVE_DOUBLE;
    if (to < 8 || to > 55) {
        switch (text[4] & ~0x20) {
            case 'Q': return MOVE_PROMO_Q;
            case 'R': return MOVE_PROMO_R;
            case 'B': return MOVE_PROMO_B;
            case 'N': return MOVE_PROMO_N;
            default: return 0;
        }
    }
    return 0;
}
