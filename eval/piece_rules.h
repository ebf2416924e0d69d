// The terms of one knight, bishop, rook or queen, for a piece of colour C on s with `moves`
// empty squares in its reach: what the piece loop of eval/pieces.cpp sums for every piece, and
// what the tests check one piece at a time.
#pragma once

#include "board/position.h"
#include "eval/count.h"
#include "eval/pawns.h"
#include "eval/tables.h"

namespace piece_rules {

constexpr int UNDEVELOPED_MINOR = -5;     // knight or bishop on its own start square
constexpr int EARLY_QUEEN = -10;          // queen out while a minor piece is still at home
constexpr int ROOK_SEVENTH_MG = 20;
constexpr int ROOK_SEVENTH_EG = 40;
constexpr int QUEEN_SEVENTH_MG = 10;
constexpr int QUEEN_SEVENTH_EG = 20;
constexpr int ROOK_OPEN_FILE = 15;        // no pawn at all on the file
constexpr int ROOK_HALF_OPEN_FILE = 10;   // only enemy pawns on the file
constexpr int TRAPPED_ROOK = -70;

// Nearness to the enemy king by distance 0..7 (middlegame).
constexpr int knight_near_king[8] = {0, 2, 2, 2, 0, 0, 0, 0};
constexpr int rook_near_king[8] = {0, 2, 2, 1, 0, 0, 0, 0};
constexpr int queen_near_king[8] = {0, 3, 2, 2, 1, 0, 0, 0};

// Squares are White's; a black piece is looked up through flip.
constexpr int SEVENTH_ROW_WHITE = 1;

// The square seen from White's side: a black piece's squares are mirrored.
template <int C>
constexpr int view(int sq) {
    return C == WHITE ? sq : flip(sq);
}

inline int own_pawns(int colour) { return clamp_index(pos.piece_count[colour][PAWN], MAX_PAWN_INDEX); }

template <int C>
bool on_seventh(int s) {
    return (view<C>(s) >> 3) == SEVENTH_ROW_WHITE;
}

// Empty squares among those a piece reaches.
template <bool HW = false>
[[gnu::always_inline]] inline int mobility(Bitboard reach) {
    return bit_count<HW>(reach & ~pos.occupied);
}

template <int C>
int rook_file_bonus(int s, const PawnRanks& ranks) {
    int f = (s & 7) + 1;
    bool white = ranks[WHITE][f] != NO_WHITE_PAWN_ROW, black = ranks[BLACK][f] != NO_BLACK_PAWN_ROW;
    if (C == WHITE ? white : black) return 0;
    return (C == WHITE ? black : white) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
}

// A rook shut in by its own king before it could castle.
template <int C>
bool rook_trapped(int s) {
    int king = view<C>(pos.king_square[C]);
    int rook = view<C>(s);
    if (king == B1 || king == C1) return rook == A1 || rook == A2 || rook == B1;
    if (king == F1 || king == G1) return rook == H1 || rook == H2 || rook == G1;
    return false;
}

template <int C>
bool minor_at_home() {
    constexpr Bitboard knights = square_bit(view<C>(B1)) | square_bit(view<C>(G1));
    constexpr Bitboard bishops = square_bit(view<C>(C1)) | square_bit(view<C>(F1));
    return ((pos.piece_bb[C][KNIGHT] & knights) | (pos.piece_bb[C][BISHOP] & bishops)) != 0;
}

template <int C>
int outpost(int s, const PawnRanks& ranks) {
    int v = outpost_bonus[view<C>(s)];
    if (v <= 0) return 0;
    int f = s & 7, r = s >> 3;
    // No enemy pawn on a neighbour file may ever come to attack s.
    if (C == WHITE) {
        if (ranks[BLACK][f] < r || ranks[BLACK][f + 2] < r) return 0;
    } else {
        if (ranks[WHITE][f] > r || ranks[WHITE][f + 2] > r) return 0;
    }
    // v for each own pawn that guards s: those on the squares an enemy pawn on s would attack.
    Bitboard guards = geometry.pawn_attacks[1 - C][s] & pos.piece_bb[C][PAWN];
    return guards ? ((guards & (guards - 1)) ? 2 * v : v) : 0;
}

template <int C>
int knight_mg_at(int s, int moves, const PawnRanks& ranks) {
    int v = knight_mobility_bonus[moves];
    int home = view<C>(s);
    if (home == B1 || home == G1) v += UNDEVELOPED_MINOR;
    v += outpost<C>(s, ranks);
    v += knight_near_king[king_distance(s, 1 - C)];
    v += knight_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int knight_eg_at(int moves) {
    return knight_mobility_bonus[moves] + knight_pawn_adjust[own_pawns(C)];
}

template <int C>
int bishop_mg_at(int s, int moves) {
    int v = bishop_mobility_bonus[moves];
    int home = view<C>(s);
    if (home == C1 || home == F1) v += UNDEVELOPED_MINOR;
    return v;
}

inline int bishop_eg_at(int moves) { return bishop_mobility_bonus[moves]; }

template <int C>
int rook_mg_at(int s, int moves, const PawnRanks& ranks) {
    int v = rook_mobility_mg[moves];
    if (on_seventh<C>(s)) v += ROOK_SEVENTH_MG;
    v += rook_file_bonus<C>(s, ranks);
    if (rook_trapped<C>(s)) v += TRAPPED_ROOK;
    v += rook_near_king[king_distance(s, 1 - C)];
    v += rook_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int rook_eg_at(int s, int moves, const PawnRanks& ranks) {
    int v = rook_mobility_eg[moves];
    if (on_seventh<C>(s)) v += ROOK_SEVENTH_EG;
    v += rook_file_bonus<C>(s, ranks);
    v += rook_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int queen_mg_at(int s, int moves) {
    int v = queen_mobility_mg[moves];
    if (view<C>(s) != D1 && minor_at_home<C>()) v += EARLY_QUEEN;
    v += queen_near_king[king_distance(s, 1 - C)];
    if (on_seventh<C>(s)) v += QUEEN_SEVENTH_MG;
    return v;
}

template <int C>
int queen_eg_at(int s, int moves) {
    int v = queen_mobility_eg[moves];
    if (on_seventh<C>(s)) v += QUEEN_SEVENTH_EG;
    return v;
}

inline Bitboard queen_reach(int s) { return diagonal_attacks(s, pos.occupied) | straight_attacks(s, pos.occupied); }

}  // namespace piece_rules
