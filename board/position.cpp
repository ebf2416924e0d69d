#include "board/position.h"

#include "board/zobrist.h"

// The variant is "normal" from program start; everything else waits for the first set-up.
namespace {
constexpr Position program_start_position() {
    Position p{};
    const char normal[] = "normal";
    for (int i = 0; normal[i] != '\0'; ++i) p.variant[i] = normal[i];
    return p;
}
}  // namespace
constinit Position pos = program_start_position();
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

bool position_ok() {
    int count[2][5] = {};
    bool king_seen[2] = {false, false};
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        const int c = pos.color[sq];
        if ((p == EMPTY) != (c == EMPTY)) return false;
        if (p == EMPTY) continue;
        if (p < PAWN || p > KING || c < BLACK || c > WHITE) return false;
        if (p == KING)
            king_seen[c] = true;
        else
            ++count[c][p];
    }
    for (int c = BLACK; c <= WHITE; ++c) {
        for (int p = PAWN; p < KING; ++p)
            if (count[c][p] != pos.piece_count[c][p]) return false;
        const int k = pos.king_square[c];
        if (king_seen[c]) {
            if (k < 0 || k > 63 || pos.piece[k] != KING || pos.color[k] != c) return false;
        }
        const int pawns = piece_value[PAWN] * count[c][PAWN];
        const int pieces = piece_value[KNIGHT] * count[c][KNIGHT] + piece_value[BISHOP] * count[c][BISHOP] +
                           piece_value[ROOK] * count[c][ROOK] + piece_value[QUEEN] * count[c][QUEEN];
        if (pawns != pos.pawn_material[c] || pieces != pos.piece_material[c]) return false;
    }
    if (pos.side != WHITE && pos.side != BLACK) return false;
    if (pos.castle < 0 || pos.castle > 15) return false;
    if (pos.ep != NO_SQUARE && (pos.ep < 0 || pos.ep > 63)) return false;
    return pos.hash == position_key();
}
