#include "eval/pieces.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/pawns.h"
#include "eval/tables.h"

namespace {

constexpr int UNDEVELOPED_MINOR = -5;     // knight or bishop on its own start square
constexpr int EARLY_QUEEN = -10;          // queen out while a minor piece is still at home
constexpr int ROOK_SEVENTH_MG = 20;
constexpr int ROOK_SEVENTH_EG = 40;
constexpr int QUEEN_SEVENTH_MG = 10;
constexpr int QUEEN_SEVENTH_EG = 20;
constexpr int ROOK_OPEN_FILE = 15;        // no pawn at all on the file
constexpr int ROOK_HALF_OPEN_FILE = 10;   // only enemy pawns on the file
constexpr int TRAPPED_ROOK = -70;
constexpr int TRAPPED_BISHOP = -160;

// Nearness to the enemy king by distance 0..7 (middlegame).
constexpr int knight_near_king[8] = {0, 2, 2, 2, 0, 0, 0, 0};
constexpr int rook_near_king[8] = {0, 2, 2, 1, 0, 0, 0, 0};
constexpr int queen_near_king[8] = {0, 3, 2, 2, 1, 0, 0, 0};

// White squares; a black piece is looked up through flip.
constexpr int A2 = 48, H2 = 55;
constexpr int SEVENTH_ROW_WHITE = 1;

// The square seen from White's side: a black piece's squares are mirrored.
inline int own_view(int colour, int sq) { return colour == WHITE ? sq : flip(sq); }

inline bool piece_at(int sq, int colour, int type) { return pos.color[sq] == colour && pos.piece[sq] == type; }

constexpr Bitboard squares_of_color_scan(int colour) {
    Bitboard b = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (square_color(sq) == colour) b |= square_bit(sq);
    return b;
}
constexpr Bitboard SQUARES_OF_COLOR[2] = {squares_of_color_scan(0), squares_of_color_scan(1)};

// The light (0) or dark (1) squares.
inline Bitboard squares_of_color(int colour) { return SQUARES_OF_COLOR[colour]; }

inline int enemy_king_distance(int s) { return king_distance(s, 1 - pos.color[s]); }

inline int own_pawns(int colour) { return clamp_index(pos.piece_count[colour][PAWN], MAX_PAWN_INDEX); }

inline bool on_seventh(int colour, int s) { return (own_view(colour, s) >> 3) == SEVENTH_ROW_WHITE; }

int rook_file_bonus(int colour, int s) {
    int f = (s & 7) + 1;
    bool own = colour == WHITE ? pawn_rank[WHITE][f] != NO_WHITE_PAWN_ROW : pawn_rank[BLACK][f] != NO_BLACK_PAWN_ROW;
    if (own) return 0;
    bool enemy = colour == WHITE ? pawn_rank[BLACK][f] != NO_BLACK_PAWN_ROW : pawn_rank[WHITE][f] != NO_WHITE_PAWN_ROW;
    return enemy ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
}

// A rook shut in by its own king before it could castle.
bool rook_trapped(int colour, int s) {
    int king = own_view(colour, pos.king_square[colour]);
    int rook = own_view(colour, s);
    if (king == B1 || king == C1) return rook == A1 || rook == A2 || rook == B1;
    if (king == F1 || king == G1) return rook == H1 || rook == H2 || rook == G1;
    return false;
}

bool minor_at_home(int colour) {
    auto home = [colour](int white_sq, int type) { return piece_at(own_view(colour, white_sq), colour, type); };
    return home(B1, KNIGHT) || home(G1, KNIGHT) || home(C1, BISHOP) || home(F1, BISHOP);
}

}  // namespace

// Rays stop at the first piece; only the empty squares before it count.
int knight_mobility(int s) { return square_count(geometry.knight_targets[s] & ~pos.occupied); }
int bishop_mobility(int s) { return square_count(diagonal_attacks(s, pos.occupied) & ~pos.occupied); }
int rook_mobility(int s) { return square_count(straight_attacks(s, pos.occupied) & ~pos.occupied); }
int queen_mobility(int s) {
    return square_count((diagonal_attacks(s, pos.occupied) | straight_attacks(s, pos.occupied)) & ~pos.occupied);
}

int knight_outpost(int s) {
    int c = pos.color[s];
    int v = outpost_bonus[own_view(c, s)];
    if (v <= 0) return 0;
    int f = s & 7, r = s >> 3;
    // No enemy pawn on a neighbour file may ever come to attack s.
    if (c == WHITE) {
        if (pawn_rank[BLACK][f] < r || pawn_rank[BLACK][f + 2] < r) return 0;
    } else {
        if (pawn_rank[WHITE][f] > r || pawn_rank[WHITE][f + 2] > r) return 0;
    }
    int guard_row = c == WHITE ? r + 1 : r - 1;
    if (guard_row < 0 || guard_row > 7) return 0;
    int bonus = 0;
    if (f > 0 && piece_at(guard_row * 8 + f - 1, c, PAWN)) bonus += v;
    if (f < 7 && piece_at(guard_row * 8 + f + 1, c, PAWN)) bonus += v;
    return bonus;
}

int knight_mg(int s) {
    int c = pos.color[s];
    int v = knight_mobility_bonus[knight_mobility(s)];
    int home = own_view(c, s);
    if (home == B1 || home == G1) v += UNDEVELOPED_MINOR;
    v += knight_outpost(s);
    v += knight_near_king[enemy_king_distance(s)];
    v += knight_pawn_adjust[own_pawns(c)];
    return v;
}

int knight_eg(int s) {
    return knight_mobility_bonus[knight_mobility(s)] + knight_pawn_adjust[own_pawns(pos.color[s])];
}

int bishop_mg(int s) {
    int v = bishop_mobility_bonus[bishop_mobility(s)];
    int home = own_view(pos.color[s], s);
    if (home == C1 || home == F1) v += UNDEVELOPED_MINOR;
    return v;
}

int bishop_eg(int s) { return bishop_mobility_bonus[bishop_mobility(s)]; }

int rook_mg(int s) {
    int c = pos.color[s];
    int v = rook_mobility_mg[rook_mobility(s)];
    if (on_seventh(c, s)) v += ROOK_SEVENTH_MG;
    v += rook_file_bonus(c, s);
    if (rook_trapped(c, s)) v += TRAPPED_ROOK;
    v += rook_near_king[enemy_king_distance(s)];
    v += rook_pawn_adjust[own_pawns(c)];
    return v;
}

int rook_eg(int s) {
    int c = pos.color[s];
    int v = rook_mobility_eg[rook_mobility(s)];
    if (on_seventh(c, s)) v += ROOK_SEVENTH_EG;
    v += rook_file_bonus(c, s);
    v += rook_pawn_adjust[own_pawns(c)];
    return v;
}

int queen_mg(int s) {
    int c = pos.color[s];
    int v = queen_mobility_mg[queen_mobility(s)];
    if (own_view(c, s) != D1 && minor_at_home(c)) v += EARLY_QUEEN;
    v += queen_near_king[enemy_king_distance(s)];
    if (on_seventh(c, s)) v += QUEEN_SEVENTH_MG;
    return v;
}

int queen_eg(int s) {
    int v = queen_mobility_eg[queen_mobility(s)];
    if (on_seventh(pos.color[s], s)) v += QUEEN_SEVENTH_EG;
    return v;
}

void bad_bishops(int out[2]) {
    for (int c : {WHITE, BLACK}) {
        if (pos.piece_count[c][BISHOP] != 1 || pos.piece_count[c][PAWN] < BAD_BISHOP_MIN_PAWNS) continue;
        int count = square_count(pos.piece_bb[c][PAWN] & squares_of_color(lone_bishop_color(c)));
        out[c] += bad_bishop_penalty[clamp_index(count, MAX_PAWN_INDEX)];
    }
}

void trapped_bishops(int out[2]) {
    // Seen from White's side: a bishop on a7/b8 shut in by pawns b6 and c7, or on h7/g8 by g6 and
    // f7. For Black the same squares mirrored.
    constexpr int A7 = 8, B6 = 17, C7 = 10, H7 = 15, G6 = 22, F7 = 13;
    for (int c : {WHITE, BLACK}) {
        int e = 1 - c;
        auto sq = [c](int white_sq) { return own_view(c, white_sq); };
        if ((piece_at(sq(A7), c, BISHOP) || piece_at(sq(B8), c, BISHOP)) && piece_at(sq(B6), e, PAWN) &&
            piece_at(sq(C7), e, PAWN))
            out[c] += TRAPPED_BISHOP;
        if ((piece_at(sq(H7), c, BISHOP) || piece_at(sq(G8), c, BISHOP)) && piece_at(sq(G6), e, PAWN) &&
            piece_at(sq(F7), e, PAWN))
            out[c] += TRAPPED_BISHOP;
    }
}
