// Attack detection on the bitboards.
#pragma once

#include "board/geometry.h"
#include "board/position.h"

// Whether the pieces `p` (bitboards by type) of colour a attack sq when the occupied squares are
// `occupied` (pins ignored; the occupancy only decides what blocks a slider). KINGS = false
// leaves the king out of the attackers.
template <bool KINGS = true>
inline bool attacked_by_sets(int sq, int a, const Bitboard* p, Bitboard occupied) {
    if (geometry.knight_targets[sq] & p[KNIGHT]) return true;
    if (geometry.pawn_attacks[1 - a][sq] & p[PAWN]) return true;
    if (KINGS && (geometry.king_targets[sq] & p[KING])) return true;
    Bitboard sliders = (geometry.straight_lines[sq] & (p[ROOK] | p[QUEEN])) |
                       (geometry.diagonal_lines[sq] & (p[BISHOP] | p[QUEEN]));
    while (sliders) {
        if (!(geometry.between[sq][pop_first_square(sliders)] & occupied)) return true;
    }
    return false;
}

// attacked_by_sets with the board's pieces of colour a.
template <bool KINGS = true>
inline bool attacked_by(int sq, int a, Bitboard occupied) {
    return attacked_by_sets<KINGS>(sq, a, pos.piece_bb[a], occupied);
}

// 1 when sq is attacked by a piece of colour 1 - s (pins ignored).
inline int attacked(int sq, int s) {
    if (static_cast<unsigned>(sq) > 63 || static_cast<unsigned>(s) > 1) return 0;
    return attacked_by(sq, 1 - s, pos.occupied);
}

// 1 when the king of colour s is attacked.
inline int in_check(int s) {
    if (static_cast<unsigned>(s) > 1) return 0;
    const int k = pos.king_square[s];
    // A set-up without this king has nothing to be in check.
    if (k < 0 || k > 63) return 0;
    return attacked_by(k, 1 - s, pos.occupied);
}

// 1 when a rook, bishop or queen of colour 1 - s attacks the square k along the line from k
// through `from`, with `from` empty and `to` blocked (as once a piece has moved from `from` to
// `to`; before or after the move). 0 when `from` is not on a line with k. This is the only
// attack a move can open on its own king when the king is neither in check nor moving.
inline int discovered_attack(int k, int from, int to, int s) {
    if (static_cast<unsigned>(k) > 63) return 0;
    const int d = geometry.direction[k][from];
    if (d == NO_DIRECTION) return 0;
    const Bitboard occupied = (pos.occupied & ~square_bit(from)) | square_bit(to);
    const int blocker = first_blocker(d, k, occupied);
    if (blocker < 0 || blocker == to) return 0;
    const Bitboard* p = pos.piece_bb[1 - s];
    const Bitboard sliders = (direction_is_straight(d) ? p[ROOK] : p[BISHOP]) | p[QUEEN];
    return (sliders >> blocker) & 1;
}

// The pieces of colour a that attack sq (kings included).
inline Bitboard attackers_of(int sq, int a, Bitboard occupied) {
    const Bitboard* p = pos.piece_bb[a];
    Bitboard found = (geometry.knight_targets[sq] & p[KNIGHT]) | (geometry.pawn_attacks[1 - a][sq] & p[PAWN]) |
                     (geometry.king_targets[sq] & p[KING]);
    Bitboard sliders = (geometry.straight_lines[sq] & (p[ROOK] | p[QUEEN])) |
                       (geometry.diagonal_lines[sq] & (p[BISHOP] | p[QUEEN]));
    while (sliders) {
        const int from = pop_first_square(sliders);
        if (!(geometry.between[sq][from] & occupied)) found |= square_bit(from);
    }
    return found;
}

// With the king of colour s on k in check: the squares where a move other than the king's (and
// other than en passant) may end and still be legal, taking the one checker or stepping between.
// None against two checkers; every square when nothing gives check.
inline Bitboard evasion_targets(int k, int s) {
    if (static_cast<unsigned>(k) > 63) return ~Bitboard{0};
    const Bitboard checkers = attackers_of(k, 1 - s, pos.occupied);
    if (!checkers) return ~Bitboard{0};
    if (checkers & (checkers - 1)) return 0;
    return geometry.between[k][first_square(checkers)] | checkers;
}

// Whether a generated move may answer the check that evasion_targets describes; when not, making
// it would be refused.
inline bool may_evade(const Move& m, Bitboard evasions) {
    return ((evasions >> m.to) & 1) || m.type == MOVE_EP || pos.piece[m.from] == KING;
}

// Whether the ordinary move (no castling, en passant or promotion) of the piece on `from` to
// `to` would leave the other side's king attacked: in_check of that side once the move is made.
inline bool move_gives_check(int from, int to) {
    const int s = pos.color[from];
    const int k = pos.king_square[1 - s];
    if (static_cast<unsigned>(k) > 63) return false;
    Bitboard sets[6];
    for (int t = PAWN; t <= KING; ++t) sets[t] = pos.piece_bb[s][t];
    sets[pos.piece[from]] ^= square_bit(from) | square_bit(to);
    const Bitboard occupied = (pos.occupied & ~square_bit(from)) | square_bit(to);
    return attacked_by_sets(k, s, sets, occupied);
}

// Own pieces that stand alone between the king of colour s on k and an enemy rook, bishop or
// queen on the same line.
inline Bitboard pinned_pieces(int k, int s) {
    const Bitboard* p = pos.piece_bb[1 - s];
    Bitboard snipers = (geometry.straight_lines[k] & (p[ROOK] | p[QUEEN])) |
                       (geometry.diagonal_lines[k] & (p[BISHOP] | p[QUEEN]));
    Bitboard pinned = 0;
    while (snipers) {
        const Bitboard between = geometry.between[k][pop_first_square(snipers)] & pos.occupied;
        if (between && !(between & (between - 1)) && (between & pos.color_bb[s])) pinned |= between;
    }
    return pinned;
}
