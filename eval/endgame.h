// Endgame knowledge: drawn material, bishop and rook endings, few pawns.
#pragma once

// 1 when neither side has a pawn or a queen and the material is a known draw.
int material_draw();

// Scaling of an ending with one bishop each and pawns only: 16 for bishops on squares of
// different colours, 8 for same-coloured bishops with pawn counts at most one apart, else 0.
// The caller returns score difference x pawns / divisor.
int bishop_ending_divisor();

// A side without pawns or with one pawn loses; adds to out[colour].
void pawn_count_penalties(int out[2]);

constexpr int ROOK_ENDING_NONE = 0;
constexpr int ROOK_ENDING_SCALE = 1;  // divide both scores by ROOK_ENDING_DIVISOR
constexpr int ROOK_ENDING_DRAW = 2;
constexpr int ROOK_ENDING_DIVISOR = 4;

int rook_ending_rule();
