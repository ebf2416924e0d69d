#include "board/position.h"

Position pos;
int distance[64][64];

// Standard corners until the first set-up rebuilds it.
int castle_mask[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 15, 15, 15, 12, 15, 15, 14,
};

void update_material() {
    for (int c = BLACK; c <= WHITE; ++c) {
        pos.pawn_material[c] = piece_value[PAWN] * pos.piece_count[c][PAWN];
        pos.piece_material[c] = piece_value[KNIGHT] * pos.piece_count[c][KNIGHT] +
                                piece_value[BISHOP] * pos.piece_count[c][BISHOP] +
                                piece_value[ROOK] * pos.piece_count[c][ROOK] +
                                piece_value[QUEEN] * pos.piece_count[c][QUEEN];
    }
}
