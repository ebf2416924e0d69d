#include "board/movegen.h"

#include <cstring>

namespace {

// Ordering bands of the main search.
constexpr int SCORE_MATE_KILLER = 5000000;
constexpr int SCORE_PROMO_Q = 3000050;
constexpr int SCORE_GOOD_CAPTURE = 3000000;
constexpr int SCORE_KILLER1 = 2800000;
constexpr int SCORE_KILLER1_OLD = 2700000;
constexpr int SCORE_KILLER2 = 2600000;
constexpr int SCORE_KILLER2_OLD = 2500000;
constexpr int SCORE_PROMO_N = 2300000;
constexpr int SCORE_PROMO_R = 2200000;
constexpr int SCORE_PROMO_B = 2100000;
constexpr int SCORE_BAD_CAPTURE = -10000;
// Quiescence scores that differ from the main search.
constexpr int QSCORE_EP = 0;
constexpr int QSCORE_BAD_CAPTURE = -1;
// A victim worth this much less than its attacker still counts as an even trade.
constexpr int EVEN_TRADE_MARGIN = 49;

constexpr int ORDERING_PLIES = 100;
const Move no_killers[ORDERING_PLIES] = {};
const int no_history[64][64] = {};

const Move* mate_killer_table = no_killers;
const Move* killer1_table = no_killers;
const Move* killer2_table = no_killers;
const int (*history_table)[64] = no_history;
int ordering_plies = ORDERING_PLIES;

inline bool same_squares(const Move& m, int from, int to) { return m.from == from && m.to == to; }

inline int quiet_score(int from, int to) {
    const int ply = pos.ply;
    if (ply < 0 || ply >= ordering_plies) return history_table[from][to];
    if (same_squares(mate_killer_table[ply], from, to)) return SCORE_MATE_KILLER;
    if (same_squares(killer1_table[ply], from, to)) return SCORE_KILLER1;
    if (ply > 1 && same_squares(killer1_table[ply - 2], from, to)) return SCORE_KILLER1_OLD;
    if (same_squares(killer2_table[ply], from, to)) return SCORE_KILLER2;
    if (ply > 1 && same_squares(killer2_table[ply - 2], from, to)) return SCORE_KILLER2_OLD;
    return history_table[from][to];
}

inline bool looks_bad(int from, int to) {
    const int victim = pos.piece[to];
    const int attacker = pos.piece[from];
    if (victim == EMPTY || attacker == EMPTY) return false;
    if (piece_value[victim] >= piece_value[attacker] - EVEN_TRADE_MARGIN) return false;
    const int f = to & 7;
    if (pos.color[from] == WHITE) {
        if (f > 0 && to - 9 >= 0 && pos.piece[to - 9] == PAWN && pos.color[to - 9] == BLACK) return true;
        if (f < 7 && to - 7 >= 0 && pos.piece[to - 7] == PAWN && pos.color[to - 7] == BLACK) return true;
    } else if (pos.color[from] == BLACK) {
        if (f > 0 && to + 7 <= 63 && pos.piece[to + 7] == PAWN && pos.color[to + 7] == WHITE) return true;
        if (f < 7 && to + 9 <= 63 && pos.piece[to + 9] == PAWN && pos.color[to + 9] == WHITE) return true;
    }
    return false;
}

inline void add_move(int from, int to, int type, Move* list, int& count) {
    int score;
    switch (type) {
        case MOVE_PROMO_Q: score = SCORE_PROMO_Q; break;
        case MOVE_PROMO_N: score = SCORE_PROMO_N; break;
        case MOVE_PROMO_R: score = SCORE_PROMO_R; break;
        case MOVE_PROMO_B: score = SCORE_PROMO_B; break;
        default:
            if (pos.color[to] == EMPTY)
                score = quiet_score(from, to);
            else if (looks_bad(from, to))
                score = 100 * pos.piece[to] - pos.piece[from] + SCORE_BAD_CAPTURE;
            else
                score = 100 * pos.piece[to] - pos.piece[from] + SCORE_GOOD_CAPTURE;
    }
    Move& m = list[count++];
    m.from = from;
    m.to = to;
    m.type = type;
    m.score = score;
}

inline void add_promotions(int from, int to, Move* list, int& count) {
    add_move(from, to, MOVE_PROMO_Q, list, count);
    add_move(from, to, MOVE_PROMO_R, list, count);
    add_move(from, to, MOVE_PROMO_B, list, count);
    add_move(from, to, MOVE_PROMO_N, list, count);
}

inline void add_capture(int from, int to, int type, Move* list, int& count) {
    int score;
    if (type == MOVE_PROMO_Q)
        score = SCORE_PROMO_Q;
    else if (pos.color[to] == EMPTY)
        score = QSCORE_EP;
    else if (looks_bad(from, to))
        score = QSCORE_BAD_CAPTURE;
    else
        score = 100 * pos.piece[to] - pos.piece[from] + SCORE_GOOD_CAPTURE;
    Move& m = list[count++];
    m.from = from;
    m.to = to;
    m.type = type;
    m.score = score;
}

inline void add_pawn_capture(int from, int to, Move* list, int& count) {
    add_capture(from, to, (to < 8 || to > 55) ? MOVE_PROMO_Q : MOVE_NORMAL, list, count);
}

// The file a step of `step` must not land on (it would have wrapped round the edge); -1 for
// vertical steps.
constexpr int wrap_file(int step) {
    return (step == 1 || step == 9 || step == -7) ? 0 : (step == -1 || step == -9 || step == 7) ? 7 : -1;
}

template <int STEP, bool CAPTURES_ONLY>
inline void slide(int s, int side, Move* list, int& count) {
    constexpr int stop = wrap_file(STEP);
    int to = s;
    for (;;) {
        to += STEP;
        if (to < 0 || to > 63 || (to & 7) == stop) return;
        const int c = pos.color[to];
        if (c == EMPTY) {
            if (!CAPTURES_ONLY) add_move(s, to, MOVE_NORMAL, list, count);
            continue;
        }
        if (c != side) {
            if (CAPTURES_ONLY)
                add_capture(s, to, MOVE_NORMAL, list, count);
            else
                add_move(s, to, MOVE_NORMAL, list, count);
        }
        return;
    }
}

template <bool CAPTURES_ONLY>
inline void bishop_rays(int s, int side, Move* list, int& count) {
    slide<-9, CAPTURES_ONLY>(s, side, list, count);
    slide<-7, CAPTURES_ONLY>(s, side, list, count);
    slide<9, CAPTURES_ONLY>(s, side, list, count);
    slide<7, CAPTURES_ONLY>(s, side, list, count);
}

template <bool CAPTURES_ONLY>
inline void rook_rays(int s, int side, Move* list, int& count) {
    slide<-1, CAPTURES_ONLY>(s, side, list, count);
    slide<1, CAPTURES_ONLY>(s, side, list, count);
    slide<-8, CAPTURES_ONLY>(s, side, list, count);
    slide<8, CAPTURES_ONLY>(s, side, list, count);
}

// One knight or king step: kept when on the board and not an own piece.
template <bool CAPTURES_ONLY>
inline void step_to(int s, int to, int side, Move* list, int& count) {
    if (to < 0 || to > 63) return;
    const int c = pos.color[to];
    if (CAPTURES_ONLY) {
        if (c != EMPTY && c != side) add_capture(s, to, MOVE_NORMAL, list, count);
    } else if (c != side) {
        add_move(s, to, MOVE_NORMAL, list, count);
    }
}

template <bool CAPTURES_ONLY>
inline void knight_moves(int s, int side, Move* list, int& count) {
    const int f = s & 7;
    if (f < 6) step_to<CAPTURES_ONLY>(s, s - 6, side, list, count);
    if (f > 1) step_to<CAPTURES_ONLY>(s, s - 10, side, list, count);
    if (f < 7) step_to<CAPTURES_ONLY>(s, s - 15, side, list, count);
    if (f > 0) step_to<CAPTURES_ONLY>(s, s - 17, side, list, count);
    if (f > 1) step_to<CAPTURES_ONLY>(s, s + 6, side, list, count);
    if (f < 6) step_to<CAPTURES_ONLY>(s, s + 10, side, list, count);
    if (f > 0) step_to<CAPTURES_ONLY>(s, s + 15, side, list, count);
    if (f < 7) step_to<CAPTURES_ONLY>(s, s + 17, side, list, count);
}

template <bool CAPTURES_ONLY>
inline void king_moves(int s, int side, Move* list, int& count) {
    const int f = s & 7;
    if (f > 0) step_to<CAPTURES_ONLY>(s, s - 1, side, list, count);
    if (f < 7) step_to<CAPTURES_ONLY>(s, s + 1, side, list, count);
    step_to<CAPTURES_ONLY>(s, s - 8, side, list, count);
    step_to<CAPTURES_ONLY>(s, s + 8, side, list, count);
    if (f > 0) step_to<CAPTURES_ONLY>(s, s - 9, side, list, count);
    if (f < 7) step_to<CAPTURES_ONLY>(s, s - 7, side, list, count);
    if (f > 0) step_to<CAPTURES_ONLY>(s, s + 7, side, list, count);
    if (f < 7) step_to<CAPTURES_ONLY>(s, s + 9, side, list, count);
}

// A pawn target on the last rank becomes the four promotions.
inline void add_pawn_move(int from, int to, Move* list, int& count) {
    if (to < 8 || to > 55)
        add_promotions(from, to, list, count);
    else
        add_move(from, to, MOVE_NORMAL, list, count);
}

inline void white_pawn_moves(int s, Move* list, int& count) {
    // A pawn on its own last rank (possible only in a hand-made set-up) has no move.
    if (s < 8) return;
    const int f = s & 7;
    if (f > 0 && pos.color[s - 9] == BLACK) add_pawn_move(s, s - 9, list, count);
    if (f < 7 && pos.color[s - 7] == BLACK) add_pawn_move(s, s - 7, list, count);
    if (pos.color[s - 8] == EMPTY) {
        add_pawn_move(s, s - 8, list, count);
        if ((s >> 3) == 6 && pos.color[s - 16] == EMPTY) add_move(s, s - 16, MOVE_DOUBLE, list, count);
    }
}

inline void black_pawn_moves(int s, Move* list, int& count) {
    if (s > 55) return;
    const int f = s & 7;
    if (f > 0 && pos.color[s + 7] == WHITE) add_pawn_move(s, s + 7, list, count);
    if (f < 7 && pos.color[s + 9] == WHITE) add_pawn_move(s, s + 9, list, count);
    if (pos.color[s + 8] == EMPTY) {
        add_pawn_move(s, s + 8, list, count);
        if ((s >> 3) == 1 && pos.color[s + 16] == EMPTY) add_move(s, s + 16, MOVE_DOUBLE, list, count);
    }
}

inline void white_pawn_captures(int s, Move* list, int& count) {
    if (s < 8) return;
    const int f = s & 7;
    if (s < 16 && pos.color[s - 8] == EMPTY) add_capture(s, s - 8, MOVE_PROMO_Q, list, count);
    if (f > 0 && pos.color[s - 9] == BLACK) add_pawn_capture(s, s - 9, list, count);
    if (f < 7 && pos.color[s - 7] == BLACK) add_pawn_capture(s, s - 7, list, count);
}

inline void black_pawn_captures(int s, Move* list, int& count) {
    if (s > 55) return;
    const int f = s & 7;
    if (s > 47 && pos.color[s + 8] == EMPTY) add_capture(s, s + 8, MOVE_PROMO_Q, list, count);
    if (f > 0 && pos.color[s + 7] == WHITE) add_pawn_capture(s, s + 7, list, count);
    if (f < 7 && pos.color[s + 9] == WHITE) add_pawn_capture(s, s + 9, list, count);
}

// En-passant captures onto ep; the pawn to be taken must stand behind it (a hand-made set-up
// may name a square no pawn passed over).
template <bool CAPTURES_ONLY>
inline void en_passant_moves(int side, Move* list, int& count) {
    const int ep = pos.ep;
    if (ep < 0 || ep > 63) return;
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
            add_capture(from[i], ep, MOVE_EP, list, count);
        else
            add_move(from[i], ep, MOVE_EP, list, count);
    }
}

inline void castling_moves(int side, Move* list, int& count) {
    const int k = pos.king_square[side];
    if (k < 0 || k > 63) return;
    if (side == WHITE) {
        if (!(pos.castle & (CASTLE_WK | CASTLE_WQ)) || !variant_has_castling()) return;
        if (pos.castle & CASTLE_WK) add_move(k, 62, MOVE_CASTLE, list, count);
        if (pos.castle & CASTLE_WQ) add_move(k, 58, MOVE_CASTLE, list, count);
    } else {
        if (!(pos.castle & (CASTLE_BK | CASTLE_BQ)) || !variant_has_castling()) return;
        if (pos.castle & CASTLE_BK) add_move(k, 6, MOVE_CASTLE, list, count);
        if (pos.castle & CASTLE_BQ) add_move(k, 2, MOVE_CASTLE, list, count);
    }
}

inline int pieces_to_visit(int side) {
    const int* c = pos.piece_count[side];
    return c[PAWN] + c[KNIGHT] + c[BISHOP] + c[ROOK] + c[QUEEN] + 1;
}

}  // namespace

int variant_has_castling() {
    return std::strcmp(pos.variant, "normal") == 0 || std::strcmp(pos.variant, "fischerandom") == 0;
}

void use_ordering_tables(const Move* mate_killer, const Move* killer1, const Move* killer2,
                         const int (*history_score)[64], int plies) {
    if (!mate_killer || !killer1 || !killer2 || !history_score || plies <= 0) return;
    mate_killer_table = mate_killer;
    killer1_table = killer1;
    killer2_table = killer2;
    history_table = history_score;
    ordering_plies = plies;
}

int generate_moves(Move* list) {
    const int side = pos.side;
    int count = 0;
    int left = pieces_to_visit(side);
    for (int s = 0; s < 64 && left > 0; ++s) {
        if (pos.color[s] != side) continue;
        --left;
        switch (pos.piece[s]) {
            case PAWN:
                if (side == WHITE)
                    white_pawn_moves(s, list, count);
                else
                    black_pawn_moves(s, list, count);
                break;
            case KNIGHT: knight_moves<false>(s, side, list, count); break;
            case BISHOP: bishop_rays<false>(s, side, list, count); break;
            case ROOK: rook_rays<false>(s, side, list, count); break;
            case QUEEN:
                bishop_rays<false>(s, side, list, count);
                rook_rays<false>(s, side, list, count);
                break;
            case KING: king_moves<false>(s, side, list, count); break;
            default: break;
        }
    }
    castling_moves(side, list, count);
    en_passant_moves<false>(side, list, count);
    return count;
}

int generate_captures(Move* list) {
    const int side = pos.side;
    int count = 0;
    int left = pieces_to_visit(side);
    for (int s = 0; s < 64 && left > 0; ++s) {
        if (pos.color[s] != side) continue;
        --left;
        switch (pos.piece[s]) {
            case PAWN:
                if (side == WHITE)
                    white_pawn_captures(s, list, count);
                else
                    black_pawn_captures(s, list, count);
                break;
            case KNIGHT: knight_moves<true>(s, side, list, count); break;
            case BISHOP: bishop_rays<true>(s, side, list, count); break;
            case ROOK: rook_rays<true>(s, side, list, count); break;
            case QUEEN:
                bishop_rays<true>(s, side, list, count);
                rook_rays<true>(s, side, list, count);
                break;
            case KING: king_moves<true>(s, side, list, count); break;
            default: break;
        }
    }
    en_passant_moves<true>(side, list, count);
    return count;
}

void push_move(int from, int to, int type, Move* list, int& count) { add_move(from, to, type, list, count); }

void push_promotions(int from, int to, Move* list, int& count) { add_promotions(from, to, list, count); }

void push_capture(int from, int to, int type, Move* list, int& count) { add_capture(from, to, type, list, count); }

void push_pawn_capture(int from, int to, Move* list, int& count) { add_pawn_capture(from, to, list, count); }

int capture_looks_bad(int from, int to) {
    if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
    return looks_bad(from, to) ? 1 : 0;
}

int move_type_from_text(int from, int to, const char* text) {
    if (!text || from < 0 || from > 63 || to < 0 || to > 63) return 0;
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return 0;
    if (std::strcmp(pos.variant, "normal") == 0 && pos.piece[from] == KING) {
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
