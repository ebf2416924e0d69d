#include "eval/pawns.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/position.h"
#include "eval/king.h"
#include "eval/tables.h"

PER_THREAD PawnRanks pawn_rank;
// Pawn structures recur all over a search tree: what the pawns alone decide is kept by pawn key,
// by each search thread for itself.
PER_THREAD PawnEntry pawn_table_entries[PAWN_TABLE_SIZE]{};

namespace {

constexpr int DOUBLED_EG_FACTOR = 2;
constexpr int ISOLATED_EG_FACTOR = 2;
constexpr int OPEN_PENALTY_FACTOR = 2;  // isolated and backward pawns on an open file, middlegame

constexpr int PASSED_BASE_MG = 10;
constexpr int PASSED_RANK_FACTOR_MG = 6;
constexpr int PASSED_CONNECTED_BONUS = 20;  // for a passed pawn that is not isolated, both phases
constexpr int CANDIDATE_RANK_FACTOR_MG = 5;
constexpr int CANDIDATE_BASE_MG = 5;

constexpr int PASSED_BASE_EG = 20;
constexpr int PASSED_KING_BASE = 12;
constexpr int PASSED_ENEMY_KING_FACTOR = 2;
constexpr int PASSED_FREE_PATH_FACTOR = 6;
constexpr int UNSTOPPABLE_FACTOR = 80;
constexpr int ROOK_BEHIND_PASSER = 70;
constexpr int CANDIDATE_FACTOR_EG = 10;

// Backward pawns: how far ahead the neighbours' rearmost pawns must stand. A pawn on its start
// square can still make a double step, so it needs a wider gap.
constexpr int START_ADVANCE = 1;
constexpr int BACKWARD_GAP_START = 3;
constexpr int BACKWARD_GAP = 2;

constexpr int UNMOVED_CENTRE_PAWN = -10;
constexpr int BLOCKED_CENTRE_PAWN = -20;

inline bool any_pawn(int sq) { return pos.piece[sq] == PAWN; }
inline bool on_board(int sq) { return sq >= 0 && sq < 64; }

// Everything the classification of one pawn yields.
struct PawnShape {
    int colour, file, row, advance, front;
    bool open, doubled, isolated, backward, passed, candidate, duo;
};

constexpr Bitboard neighbour_files_scan(int file) {
    Bitboard b = 0;
    if (file > 0) b |= FILE_A << (file - 1);
    if (file < 7) b |= FILE_A << (file + 1);
    return b;
}
constexpr Bitboard NEIGHBOUR_FILES[8] = {
    neighbour_files_scan(0), neighbour_files_scan(1), neighbour_files_scan(2), neighbour_files_scan(3),
    neighbour_files_scan(4), neighbour_files_scan(5), neighbour_files_scan(6), neighbour_files_scan(7),
};

// Rows from..to clipped to the board; none when from > to.
inline Bitboard rows_between(int from, int to) {
    if (from < 0) from = 0;
    if (to > 7) to = 7;
    if (from > to) return 0;
    return (~Bitboard{0} << (from * 8)) & (~Bitboard{0} >> ((7 - to) * 8));
}

// Pawns of a colour on the neighbour files of `file`, rows from..to (clipped to the board).
int pawns_on_neighbours(int colour, int file, int from, int to) {
    return square_count(pos.piece_bb[colour][PAWN] & NEIGHBOUR_FILES[file] & rows_between(from, to));
}

// Pawns of a colour on the diagonal neighbours of s one row up (dr = -1) or down (dr = +1).
int diagonal_pawns(int s, int dr, int colour) {
    int r = (s >> 3) + dr;
    if (r < 0 || r > 7) return 0;
    return square_count(pos.piece_bb[colour][PAWN] & NEIGHBOUR_FILES[s & 7] & (Bitboard{0xff} << (r * 8)));
}

bool is_backward(const PawnShape& p) {
    const signed char* own = pawn_rank[p.colour];
    // How far the rearmost own pawn of each neighbour file stands ahead; the sentinel row of an
    // empty file makes that 7 - advance, as it should be.
    int d_left, d_right;
    if (p.colour == WHITE) {
        d_left = p.row - own[p.file];
        d_right = p.row - own[p.file + 2];
    } else {
        d_left = own[p.file] - p.row;
        d_right = own[p.file + 2] - p.row;
    }
    if (d_left <= 0 || d_right <= 0) return false;
    bool front_blocked = on_board(p.front) && any_pawn(p.front);
    if (p.advance == START_ADVANCE) {
        if (d_left >= BACKWARD_GAP_START && d_right >= BACKWARD_GAP_START) return true;
        if (d_left != BACKWARD_GAP && d_right != BACKWARD_GAP) return false;
        int beyond = p.front + (p.colour == WHITE ? -8 : 8);
        return front_blocked || (on_board(beyond) && any_pawn(beyond));
    }
    if (d_left >= BACKWARD_GAP && d_right >= BACKWARD_GAP) return true;
    return front_blocked;
}

bool is_candidate(const PawnShape& p) {
    int c = p.colour, e = 1 - c;
    int up = c == WHITE ? -1 : 1;  // row step towards the enemy
    int attackers = diagonal_pawns(p.row * 8 + p.file, up, e);
    int defenders = diagonal_pawns(p.row * 8 + p.file, -up, c);
    if (defenders < attackers) return false;
    int sentries, supporters;
    if (c == WHITE) {
        sentries = pawns_on_neighbours(e, p.file, 0, p.row - 2);
        supporters = pawns_on_neighbours(c, p.file, p.row, 7);
    } else {
        sentries = pawns_on_neighbours(e, p.file, p.row + 2, 7);
        supporters = pawns_on_neighbours(c, p.file, 0, p.row);
    }
    return sentries <= supporters;
}

// Colour, file, row, advance and front square: all that the kings' and pieces' part of a passed
// pawn's endgame term reads.
PawnShape place(int s) {
    PawnShape p{};
    p.colour = pos.color[s];
    p.file = s & 7;
    p.row = s >> 3;
    p.advance = p.colour == WHITE ? 7 - p.row : p.row;
    p.front = p.colour == WHITE ? s - 8 : s + 8;
    return p;
}

PawnShape classify(int s) {
    PawnShape p = place(s);
    int c = p.colour, f = p.file, r = p.row;
    const signed char* own = pawn_rank[c];
    const signed char* enemy = pawn_rank[1 - c];
    if (c == WHITE) {
        p.open = r < enemy[f + 1];
        p.doubled = own[f + 1] > r;
        p.isolated = own[f] == NO_WHITE_PAWN_ROW && own[f + 2] == NO_WHITE_PAWN_ROW;
        p.passed = p.open && r <= enemy[f] && r <= enemy[f + 2];
    } else {
        p.open = enemy[f + 1] < r;
        p.doubled = own[f + 1] < r;
        p.isolated = own[f] == NO_BLACK_PAWN_ROW && own[f + 2] == NO_BLACK_PAWN_ROW;
        p.passed = p.open && enemy[f] <= r && enemy[f + 2] <= r;
    }
    p.backward = !p.isolated && is_backward(p);
    p.candidate = p.open && !p.passed && is_candidate(p);
    p.duo = f > 0 && own[f + 1] == own[f];
    return p;
}

int duo_value(const PawnShape& p, int s) { return duo_bonus[p.colour == WHITE ? s : flip(s)]; }

// Rule of the square: can the enemy king, with no piece to help, still catch the pawn?
bool unstoppable(const PawnShape& p) {
    int e = 1 - p.colour;
    const int* n = pos.piece_count[e];
    if (n[KNIGHT] + n[BISHOP] + n[ROOK] + n[QUEEN] > 0) return false;
    int promotion = p.colour == WHITE ? p.file : 56 + p.file;
    int steps = (promotion >> 3) - p.row;
    if (steps < 0) steps = -steps;
    int k = king_distance(promotion, e);
    return pos.side == p.colour ? steps < k : steps < k - 1;
}

int rooks_behind(const PawnShape& p) {
    int n = 0;
    int back = p.colour == WHITE ? 8 : -8;
    for (int sq = p.row * 8 + p.file + back; on_board(sq); sq += back)
        if (pos.piece[sq] == ROOK && pos.color[sq] == p.colour) ++n;
    return n;
}

// The pawn-only part of the middlegame structure term.
int structure_mg(const PawnShape& p, int s) {
    int v = 0;
    if (p.doubled) v -= doubled_penalty[s];
    if (p.isolated) {
        v -= isolated_penalty[s] * (p.open ? OPEN_PENALTY_FACTOR : 1);
        if (!p.open) return v;
    } else if (p.backward) {
        v -= backward_penalty[s] * (p.open ? OPEN_PENALTY_FACTOR : 1);
    }
    int t = passed_rank_bonus[p.advance];
    if (p.passed) {
        v += PASSED_BASE_MG + PASSED_RANK_FACTOR_MG * t;
        if (!p.isolated) v += PASSED_CONNECTED_BONUS;
    } else if (p.candidate) {
        v += CANDIDATE_RANK_FACTOR_MG * t + CANDIDATE_BASE_MG;
    }
    if (!p.isolated && p.duo) v += duo_value(p, s);
    return v;
}

// The endgame structure term without what a passed pawn earns from kings and pieces.
int structure_eg(const PawnShape& p, int s) {
    int v = 0;
    if (p.doubled) v -= DOUBLED_EG_FACTOR * doubled_penalty[s];
    if (p.isolated) {
        v -= ISOLATED_EG_FACTOR * isolated_penalty[s];
        if (!p.open) return v;
    } else if (p.backward) {
        v -= backward_penalty[s];
    }
    if (p.passed) {
        v += PASSED_BASE_EG;
        if (!p.isolated) v += PASSED_CONNECTED_BONUS;
    } else if (p.candidate) {
        v += CANDIDATE_FACTOR_EG * (passed_rank_bonus[p.advance] + 1);
    }
    if (!p.isolated && p.duo) v += duo_value(p, s);
    return v;
}

// The endgame terms of a passed pawn that read kings, pieces and the side to move.
int passed_dynamic_eg(const PawnShape& p) {
    int c = p.colour;
    int v = 0;
    int t = passed_rank_bonus[p.advance];
    // A pawn already on its last rank (only a hand-made set-up has one) has no front square.
    if (on_board(p.front)) {
        int own_king = king_distance(p.front, c);
        int enemy_king = king_distance(p.front, 1 - c);
        v += t * (PASSED_KING_BASE - own_king / 2 + PASSED_ENEMY_KING_FACTOR * enemy_king);
        if (pos.piece[p.front] == EMPTY && !attacked(p.front, c)) v += PASSED_FREE_PATH_FACTOR * t;
        if (unstoppable(p)) v += UNSTOPPABLE_FACTOR * t;
    }
    if (pos.piece_count[c][ROOK] > 0) v += ROOK_BEHIND_PASSER * rooks_behind(p);
    return v;
}

void fill_pawn_ranks() {
    const Bitboard white = pos.piece_bb[WHITE][PAWN], black = pos.piece_bb[BLACK][PAWN];
    for (int f = 0; f < 8; ++f) {
        // The rearmost pawn: White's on the file's highest square, Black's on its lowest.
        const Bitboard w = white & (FILE_A << f), b = black & (FILE_A << f);
        pawn_rank[WHITE][f + 1] = static_cast<signed char>(w ? last_square(w) >> 3 : NO_WHITE_PAWN_ROW);
        pawn_rank[BLACK][f + 1] = static_cast<signed char>(b ? first_square(b) >> 3 : NO_BLACK_PAWN_ROW);
    }
    for (int i : {0, 9}) {
        pawn_rank[WHITE][i] = NO_WHITE_PAWN_ROW;
        pawn_rank[BLACK][i] = NO_BLACK_PAWN_ROW;
    }
}

void fill_pawn_entry(PawnEntry& e) {
    fill_pawn_ranks();
    for (int c : {WHITE, BLACK}) {
        int pst = 0, mg = 0, eg = 0;
        e.passed[c] = 0;
        for (Bitboard b = pos.piece_bb[c][PAWN]; b;) {
            int s = pop_first_square(b);
            PawnShape p = classify(s);
            pst += pst_mg(PAWN, c, s);
            mg += structure_mg(p, s) + centre_pawn_penalty(s);
            eg += structure_eg(p, s);
            if (p.passed) e.passed[c] |= square_bit(s);
        }
        e.pst[c] = static_cast<std::int16_t>(pst);
        e.mg[c] = static_cast<std::int16_t>(mg);
        e.eg[c] = static_cast<std::int16_t>(eg);
    }
    // Files a to c share one shelter, and so do f to h.
    static constexpr int side_file[4] = {0, 3, 4, 7};
    for (int c : {WHITE, BLACK}) {
        for (int i = 0; i < 4; ++i) e.shelter_by_side[c][i] = static_cast<signed char>(shelter_sum(c, side_file[i]));
        for (int i = 0; i < 10; ++i) e.rank[c][i] = pawn_rank[c][i];
    }
    e.key = pos.pawn_key;
}

}  // namespace

void build_pawn_ranks() {
    fill_pawn_ranks();
}

const PawnEntry& probe_pawns() {
    PawnEntry& e = pawn_table_entries[pos.pawn_key & (PAWN_TABLE_SIZE - 1)];
    if (e.filled() && e.key == pos.pawn_key) return e;
    fill_pawn_entry(e);
    return e;
}

int passed_pawn_eg(int s) { return passed_dynamic_eg(place(s)); }

int pawn_eval_mg(int s) { return structure_mg(classify(s), s); }

int pawn_eval_eg(int s) {
    PawnShape p = classify(s);
    return structure_eg(p, s) + (p.passed ? passed_dynamic_eg(p) : 0);
}

int centre_pawn_penalty(int s) {
    if (pos.color[s] == WHITE) return (s == D2 || s == E2) ? UNMOVED_CENTRE_PAWN : 0;
    return (s == D7 || s == E7) ? UNMOVED_CENTRE_PAWN : 0;
}

void blocked_center_pawns(int out[2]) {
    const Bitboard white = pos.piece_bb[WHITE][PAWN], black = pos.piece_bb[BLACK][PAWN];
    auto blocked = [](Bitboard pawns, int from, int ahead) {
        return ((pawns >> from) & 1) && ((pos.occupied >> ahead) & 1);
    };
    if (blocked(white, D2, D3)) out[WHITE] += BLOCKED_CENTRE_PAWN;
    if (blocked(white, E2, E3)) out[WHITE] += BLOCKED_CENTRE_PAWN;
    if (blocked(black, D7, D6)) out[BLACK] += BLOCKED_CENTRE_PAWN;
    if (blocked(black, E7, E6)) out[BLACK] += BLOCKED_CENTRE_PAWN;
}
