#include "eval/king.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/position.h"
#include "eval/count.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"

namespace {

constexpr int CORNER_BONUS = 40;
constexpr int OPEN_CENTRE_FILE = -10;
constexpr int CHECK_PENALTY = 50;
constexpr int KING_SAFETY_MIN_FURTHER_PIECES = 2;

// Danger added per square around the king.
constexpr int DANGER_NEAR_ATTACKED = 2;          // behind or beside, attacked and not covered
constexpr int DANGER_NEAR_COVERED = 1;           // behind or beside, attacked but covered
constexpr int DANGER_FRONT_OWN_PAWN = 1;         // in front, attacked
constexpr int DANGER_FRONT_OWN_PIECE = 2;
constexpr int DANGER_FRONT_EMPTY_OR_ENEMY = 3;
constexpr int DANGER_FRONT_UNCOVERED = 1;
constexpr int DANGER_FRONT_NOT_OWN = 1;          // in front, not attacked

// Files a to c count as the queen side, f to h as the king side; d and e are the centre.
constexpr int QUEEN_SIDE_LAST_FILE = 2;
constexpr int KING_SIDE_FIRST_FILE = 5;

// shelter_values[own state][enemy state]. Own rearmost pawn: own 2nd rank, own 3rd rank, none,
// further advanced. Enemy rearmost pawn: none, on the king side's 3rd rank, on its 4th, elsewhere.
constexpr int OWN_ON_2ND = 0, OWN_ON_3RD = 1, OWN_NONE = 2, OWN_ADVANCED = 3;
constexpr int ENEMY_NONE = 0, ENEMY_ON_3RD = 1, ENEMY_ON_4TH = 2, ENEMY_ELSEWHERE = 3;
constexpr int shelter_values[4][4] = {
    {-15, -10, -5, 0},
    {-25, -20, -15, -10},
    {-40, -35, -30, -25},
    {-35, -30, -25, -20},
};

// Rank of a row counted from the side of `colour` (1 = its back rank).
constexpr int own_rank(int colour, int row) { return colour == WHITE ? 8 - row : row + 1; }

int enemy_pieces_besides_queens(int e) {
    const int* n = pos.piece_count[e];
    return n[ROOK] + n[BISHOP] + n[KNIGHT];
}

// States of a file's rearmost own and enemy pawn for the king of `colour`, by the pawn's row;
// the row of its colour's empty file means none.
constexpr int own_state(int colour, int own_row) {
    if (own_row == (colour == WHITE ? NO_WHITE_PAWN_ROW : NO_BLACK_PAWN_ROW)) return OWN_NONE;
    if (own_rank(colour, own_row) == 2) return OWN_ON_2ND;
    if (own_rank(colour, own_row) == 3) return OWN_ON_3RD;
    return OWN_ADVANCED;
}

constexpr int enemy_state(int colour, int enemy_row) {
    if (enemy_row == (colour == WHITE ? NO_BLACK_PAWN_ROW : NO_WHITE_PAWN_ROW)) return ENEMY_NONE;
    if (own_rank(colour, enemy_row) == 3) return ENEMY_ON_3RD;
    if (own_rank(colour, enemy_row) == 4) return ENEMY_ON_4TH;
    return ENEMY_ELSEWHERE;
}

// shelter_values by colour, own row and enemy row, so that a file costs one look-up.
struct ShelterByRows {
    signed char value[2][8][8];
};
constexpr ShelterByRows shelter_by_rows_scan() {
    ShelterByRows t{};
    for (int c = 0; c < 2; ++c)
        for (int own = 0; own < 8; ++own)
            for (int enemy = 0; enemy < 8; ++enemy)
                t.value[c][own][enemy] =
                    static_cast<signed char>(shelter_values[own_state(c, own)][enemy_state(c, enemy)]);
    return t;
}
constexpr ShelterByRows SHELTER_BY_ROWS = shelter_by_rows_scan();

}  // namespace

int shelter_file(int colour, int file) {
    return SHELTER_BY_ROWS.value[colour][pawn_rank[colour][file + 1]][pawn_rank[1 - colour][file + 1]];
}

int shelter_sum(int c, int f) {
    int sum = 0;
    if (f <= QUEEN_SIDE_LAST_FILE) {
        sum = shelter_file(c, 0) + shelter_file(c, 1) + shelter_file(c, 2) / 2;
    } else if (f >= KING_SIDE_FIRST_FILE) {
        sum = shelter_file(c, 7) + shelter_file(c, 6) + shelter_file(c, 5) / 2;
    } else {
        for (int x = f - 1; x <= f + 1; ++x)
            if (pawn_rank[WHITE][x + 1] == NO_WHITE_PAWN_ROW && pawn_rank[BLACK][x + 1] == NO_BLACK_PAWN_ROW)
                sum += OPEN_CENTRE_FILE;
    }
    return sum;
}

int king_shelter(int s) { return scaled_shelter(pos.color[s], shelter_sum(pos.color[s], s & 7)); }

int king_corner_bonus(int s) {
    int c = pos.color[s], f = s & 7;
    int corner;
    if (f <= QUEEN_SIDE_LAST_FILE) corner = c == WHITE ? A1 : A8;
    else if (f >= KING_SIDE_FIRST_FILE) corner = c == WHITE ? H1 : H8;
    else return 0;
    if (pos.color[corner] == c || pos.piece[corner] == ROOK) return 0;
    return CORNER_BONUS;
}

namespace {

template <bool HW>
[[gnu::always_inline]] inline void count_king_danger(int out[2], const AttackMaps& maps) {
    for (int c : {WHITE, BLACK}) {
        int e = 1 - c;
        if (pos.piece_count[e][QUEEN] < 1 || enemy_pieces_besides_queens(e) < KING_SAFETY_MIN_FURTHER_PIECES)
            continue;
        int k = pos.king_square[c];
        if (k < 0 || k > 63) continue;  // no king on the board to be in danger
        int fr = (k >> 3) + (c == WHITE ? -1 : 1);
        int danger = king_danger_base[c == WHITE ? k : flip(k)];
        const Bitboard zone = geometry.king_targets[k];
        const Bitboard front_row = fr >= 0 && fr <= 7 ? Bitboard{0xff} << (fr * 8) : 0;
        const Bitboard attacked = maps.pieces[e] | maps.king[e];
        const Bitboard covered = maps.pieces[c];
        const Bitboard own = pos.color_bb[c], own_pawns = pos.piece_bb[c][PAWN];

        // Behind and beside: attacked squares count less when an own piece also covers them.
        const Bitboard near = zone & ~front_row & attacked;
        danger += DANGER_NEAR_ATTACKED * bit_count<HW>(near & ~covered) +
                  DANGER_NEAR_COVERED * bit_count<HW>(near & covered);
        const Bitboard front = zone & front_row;
        const Bitboard hit = front & attacked;
        danger += DANGER_FRONT_OWN_PAWN * bit_count<HW>(hit & own_pawns) +
                  DANGER_FRONT_OWN_PIECE * bit_count<HW>(hit & own & ~own_pawns) +
                  DANGER_FRONT_EMPTY_OR_ENEMY * bit_count<HW>(hit & ~own) +
                  DANGER_FRONT_UNCOVERED * bit_count<HW>(hit & ~covered) +
                  DANGER_FRONT_NOT_OWN * bit_count<HW>(front & ~attacked & ~own);
        out[e] += king_danger_penalty[clamp_index(danger, KING_DANGER_MAX)];
        if ((attacked >> k) & 1) out[e] += CHECK_PENALTY;
    }
}

}  // namespace

void king_safety(int out[2], const AttackMaps& maps) { count_king_danger<false>(out, maps); }

BRENVIK_POPCNT_TARGET void king_safety_popcnt(int out[2], const AttackMaps& maps) {
    count_king_danger<true>(out, maps);
}

void king_safety(int out[2]) { king_safety(out, attack_maps()); }
