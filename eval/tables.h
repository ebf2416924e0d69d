// The evaluation's fixed numbers: piece-square tables, mobility tables, bonuses and margins.
// Board diagrams are written from White's side, rank 8 on the first line; a black piece on s
// reads entry flip(s).
#pragma once

#include "board/position.h"
#include "eval/evaluate.h"

// Same file, mirrored rank (a8 <-> a1).
constexpr int flip(int sq) { return sq ^ 56; }

// The width of the material band between the two limits, and the sum of the two weights of a
// blend.
constexpr int BLEND_RANGE = MG_LIMIT - EG_LIMIT;  // 985

constexpr int LAZY_MARGIN_MG = 299;
constexpr int LAZY_MARGIN_BLEND = 499;
constexpr int TEMPO_BONUS = 10;

// Full piece material of one side at the start: the scale of the king shelter.
constexpr int SHELTER_SCALE = START_PIECE_MATERIAL;

// clang-format off
inline constexpr int pawn_table[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      5,  10,  15,  20,  20,  15,  10,   5,
      4,   8,  12,  16,  16,  12,   8,   4,
      3,   6,   9,  12,  12,   9,   6,   3,
      2,   4,   6,   8,   8,   6,   4,   2,
      1,   2,   3,   4,   4,   3,   2,   1,
      0,   0,   0,  -5,  -5,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Not symmetric: the far corners cost 135 but the near ones 50. A black knight on a1 (56) reads
// entry flip(56) = 0 and gets -135.
inline constexpr int knight_table_mg[64] = {
   -135, -25, -15, -10, -10, -15, -25,-135,
    -20, -10,   0,   5,   5,   0, -10, -20,
     -5,   5,  15,  20,  20,  15,   5,  -5,
     -5,   5,  15,  20,  20,  15,   5,  -5,
    -10,   0,  10,  15,  15,  10,   0, -10,
    -20, -10,   0,   5,   5,   0, -10, -20,
    -35, -25, -15, -10, -10, -15, -25, -35,
    -50, -40, -30, -25, -25, -30, -40, -50,
};

// The first rank is 10 lower than the eighth, which urges development. On c1 a white bishop gets
// -16 here and a further -5 from UNDEVELOPED_MINOR.
inline constexpr int bishop_table_mg[64] = {
     -8,  -8,  -6,  -4,  -4,  -6,  -8,  -8,
     -8,   0,  -2,   0,   0,  -2,   0,  -8,
     -6,  -2,   4,   2,   2,   4,  -2,  -6,
     -4,   0,   2,   8,   8,   2,   0,  -4,
     -4,   0,   2,   8,   8,   2,   0,  -4,
     -6,  -2,   4,   2,   2,   4,  -2,  -6,
     -8,   0,  -2,   0,   0,  -2,   0,  -8,
    -18, -18, -16, -14, -14, -16, -18, -18,
};

// The value depends on the file alone, so flipping the square changes nothing.
inline constexpr int rook_table_mg[64] = {
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
     -6,  -3,   0,   3,   3,   0,  -3,  -6,
};

// Leaving the first rank gains 5, but while a minor piece is still at home EARLY_QUEEN takes 10
// for a queen off d1.
inline constexpr int queen_table_mg[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
     -5,  -5,  -5,  -5,  -5,  -5,  -5,  -5,
};

// Falls as the king advances and towards the centre files: g1 is worth 50, e1 10 and e4 -40. The
// endgame table reverses this.
inline constexpr int king_table_mg[64] = {
    -70, -60, -80, -90, -90, -80, -60, -70,
    -70, -60, -80, -90, -90, -80, -60, -70,
    -50, -40, -60, -80, -80, -60, -40, -50,
    -30, -20, -40, -60, -60, -40, -20, -30,
    -10,   0, -20, -40, -40, -20,   0, -10,
     10,  20,   0, -20, -20,   0,  20,  10,
     30,  40,  20,   0,   0,  20,  40,  30,
     40,  50,  30,  10,  10,  30,  50,  40,
};

// Symmetric in both directions, as are the other endgame tables below, so both colours read equal
// values on the same square.
inline constexpr int knight_table_eg[64] = {
    -40, -30, -20, -15, -15, -20, -30, -40,
    -30, -20, -10,  -5,  -5, -10, -20, -30,
    -20, -10,   0,   5,   5,   0, -10, -20,
    -15,  -5,   5,  10,  10,   5,  -5, -15,
    -15,  -5,   5,  10,  10,   5,  -5, -15,
    -20, -10,   0,   5,   5,   0, -10, -20,
    -30, -20, -10,  -5,  -5, -10, -20, -30,
    -40, -30, -20, -15, -15, -20, -30, -40,
};

// The same shape as queen_table_eg at three quarters of its size: a corner is -18 against -24.
inline constexpr int bishop_table_eg[64] = {
    -18, -12,  -9,  -6,  -6,  -9, -12, -18,
    -12,  -6,  -3,   0,   0,  -3,  -6, -12,
     -9,  -3,   0,   3,   3,   0,  -3,  -9,
     -6,   0,   3,   6,   6,   3,   0,  -6,
     -6,   0,   3,   6,   6,   3,   0,  -6,
     -9,  -3,   0,   3,   3,   0,  -3,  -9,
    -12,  -6,  -3,   0,   0,  -3,  -6, -12,
    -18, -12,  -9,  -6,  -6,  -9, -12, -18,
};

// Rewards the centre mildly, from -24 in a corner to 8 on the four middle squares.
inline constexpr int queen_table_eg[64] = {
    -24, -16, -12,  -8,  -8, -12, -16, -24,
    -16,  -8,  -4,   0,   0,  -4,  -8, -16,
    -12,  -4,   0,   4,   4,   0,  -4, -12,
     -8,   0,   4,   8,   8,   4,   0,  -8,
     -8,   0,   4,   8,   8,   4,   0,  -8,
    -12,  -4,   0,   4,   4,   0,  -4, -12,
    -16,  -8,  -4,   0,   0,  -4,  -8, -16,
    -24, -16, -12,  -8,  -8, -12, -16, -24,
};

// Three times queen_table_eg, so centralising matters most for the king: e4 gives 24 here but -40
// in the middlegame table.
inline constexpr int king_table_eg[64] = {
    -72, -48, -36, -24, -24, -36, -48, -72,
    -48, -24, -12,   0,   0, -12, -24, -48,
    -36, -12,   0,  12,  12,   0, -12, -36,
    -24,   0,  12,  24,  24,  12,   0, -24,
    -24,   0,  12,  24,  24,  12,   0, -24,
    -36, -12,   0,  12,  12,   0, -12, -36,
    -48, -24, -12,   0,   0, -12, -24, -48,
    -72, -48, -36, -24, -24, -36, -48, -72,
};

// Pawn structure penalties and bonuses by square (symmetric top to bottom, except duo_bonus).
inline constexpr int doubled_penalty[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Penalties in these pawn tables are written as positive numbers, unlike bad_bishop_penalty, so
// the sign is up to the code that applies them. The first and last rows are zero because no pawn
// can stand there.
inline constexpr int isolated_penalty[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      8,   8,   8,  10,  10,   8,   8,   8,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Backward pawns on the a- and h-file cost less, 6 against 8 or 10.
inline constexpr int backward_penalty[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      6,   8,   8,  10,  10,   8,   8,   6,
      6,   8,   8,  10,  10,   8,   8,   6,
      6,   8,   8,  10,  10,   8,   8,   6,
      6,   8,   8,  10,  10,   8,   8,   6,
      6,   8,   8,  10,  10,   8,   8,   6,
      6,   8,   8,  10,  10,   8,   8,   6,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Grows with advance, so a black pawn must be looked up through flip: on d2 it reads the d7 entry,
// 10, and not 2.
inline constexpr int duo_bonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
     10,  10,  10,  10,  10,  10,  10,  10,
      6,   6,   6,   6,   6,   6,   6,   6,
      3,   3,   3,   3,   3,   3,   3,   3,
      2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Zero marks a square that is no outpost, and outpost() stops there before looking at pawns. The
// entry counts once for one guarding pawn and twice for more: a white knight on d5 gets 10 or 20.
inline constexpr int outpost_bonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   4,   5,   5,   4,   0,   0,
      0,   2,   5,  10,  10,   5,   2,   0,
      0,   2,   5,  10,  10,   5,   2,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Rises as the king leaves its back rank: g1 is 0, g2 1, g3 3 and g4 onwards 4. The table is not
// symmetric, so the side matters.
inline constexpr int king_danger_base[64] = {
      4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   4,   4,   4,   4,   4,   4,
      4,   3,   3,   3,   3,   3,   3,   4,
      2,   1,   1,   1,   1,   1,   1,   2,
      2,   0,   0,   0,   0,   0,   0,   2,
};
// clang-format on

// Passed-pawn rank factor T by advance (1 = start square, 6 = seventh rank).
inline constexpr int passed_rank_bonus[8] = {0, 0, 0, 1, 3, 6, 10, 0};

// King danger count (0..31; 26 is the largest that arises) to penalty.
inline constexpr int king_danger_penalty[32] = {
    0,   1,   2,   4,   15,  30,  50,  60,  73,  85,  100, 125, 150, 175, 200, 225,
    250, 275, 300, 325, 350, 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 600};
// The last valid index of king_danger_penalty; change it together with the table's size. From 10
// the penalty climbs by 25 a step, from 100 to 600 at 30, and index 31 repeats 600.
constexpr int KING_DANGER_MAX = 31;

// Mobility by the count of empty squares reached.
inline constexpr int knight_mobility_bonus[9] = {-10, -4, 2, 8, 14, 18, 22, 24, 25};
// A bishop reaches at most 13 squares, hence 14 entries. Both phases read this one table.
inline constexpr int bishop_mobility_bonus[14] = {-20, -10, 0, 10, 20, 30, 38, 44, 48, 52, 54, 57, 58, 59};
// A rook reaches at most 14 squares, hence 15 entries.
inline constexpr int rook_mobility_mg[15] = {-12, -8, -4, 0, 4, 8, 11, 14, 16, 18, 19, 20, 21, 22, 23};
// Steeper than the middlegame table: seven empty squares are worth 36 here and 14 there.
inline constexpr int rook_mobility_eg[15] = {-20, -12, -4, 4, 12, 20, 28, 36, 44, 50, 54, 56, 57, 58, 59};
// A queen reaches at most 27 squares, hence 28 entries. The bonus stays at 16 from 15 squares on,
// so further range earns nothing.
inline constexpr int queen_mobility_mg[28] = {-10, -8, -6, -4, -2, 0,  2,  4,  6,  8,  10, 12, 13, 14,
                                              15,  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
// Reaches its ceiling of 30 at 12 squares, sooner than in the middlegame.
inline constexpr int queen_mobility_eg[28] = {-20, -15, -10, -5, 0,  5,  10, 15, 19, 23, 27, 29, 30, 30,
                                              30,  30,  30,  30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

// Value adjustments by the number of own pawns (0..8).
constexpr int MAX_PAWN_INDEX = 8;
// Neutral at five pawns and 4 per pawn either way, so knights gain value while the side keeps its
// pawns.
inline constexpr int knight_pawn_adjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
// Runs against the knight's: 3 less per extra pawn. With eight pawns a rook gets -9 and a knight
// +12; with none, +15 and -20.
inline constexpr int rook_pawn_adjust[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// Bad bishop by the number of own pawns on the bishop's square colour (index 0..8).
inline constexpr int bad_bishop_penalty[9] = {0, 0, 0, -45, -60, -75, -90, -105, -120};
// Matches the first non-zero entry of bad_bishop_penalty. Fewer pawns could not score, so skipping
// such a side saves work without changing the result; keep the two in step.
constexpr int BAD_BISHOP_MIN_PAWNS = 3;

// Bishop pair by the number of pawns of both sides (0..16).
constexpr int MAX_TOTAL_PAWN_INDEX = 16;
// Stays at 50 up to four pawns and drops in steps to 30 from eleven on, so the pair gains as the
// board opens.
inline constexpr int bishop_pair_bonus[17] = {50, 50, 50, 50, 50, 45, 45, 40, 40,
                                              35, 35, 30, 30, 30, 30, 30, 30};

// Piece-square look-ups; the endgame pawn table is the middlegame one and rooks have no
// endgame table.
inline int pst_mg(int type, int colour, int sq) {
    // The tables are drawn from White's side, so a black piece's square is mirrored once here for
    // all types.
    int i = colour == WHITE ? sq : flip(sq);
    switch (type) {
    case PAWN: return pawn_table[i];
    case KNIGHT: return knight_table_mg[i];
    case BISHOP: return bishop_table_mg[i];
    case ROOK: return rook_table_mg[i];
    case QUEEN: return queen_table_mg[i];
    case KING: return king_table_mg[i];
    // An unknown or empty type is worth nothing, so callers need not filter it out.
    default: return 0;
    }
}

// The piece loop reads the tables directly, so a change in which table serves a type must be made
// both here and there.
inline int pst_eg(int type, int colour, int sq) {
    int i = colour == WHITE ? sq : flip(sq);
    switch (type) {
    case PAWN: return pawn_table[i];
    case KNIGHT: return knight_table_eg[i];
    case BISHOP: return bishop_table_eg[i];
    case QUEEN: return queen_table_eg[i];
    case KING: return king_table_eg[i];
    // Rooks land here as well and get 0, matching the null table they pass in the piece loop.
    default: return 0;
    }
}

// Clamps a count to the last index of a table, for set-ups with more pieces than a game allows.
constexpr int clamp_index(int n, int last) { return n < 0 ? 0 : (n > last ? last : n); }

// A king a hand-made set-up left out counts as far away from everything.
constexpr int MISSING_KING_DISTANCE = 7;
// The result serves as an index into the eight-entry near-king tables. Those hold 0 at 7, so a
// missing king gives no bonus.
inline int king_distance(int sq, int colour) {
    int k = pos.king_square[colour];
    // The range test must come before the look-up, since a missing king's square would index
    // outside the distance table.
    return (k < 0 || k > 63) ? MISSING_KING_DISTANCE : distance[sq][k];
}
