/*
 * Holds each thread's board and the code that derives or verifies what is stored alongside its 64
 * squares. The squares are the source: rebuild_board_sets writes the bitboards and the pawn key
 * from them, while position_ok recounts everything without changing the board and stops at the
 * first disagreement. Piece counts, material, king squares and the full hash are not rebuilt here,
 * so code that writes squares directly must bring those up to date itself.
 */
#include "board/position.h"

#include "board/zobrist.h"

// The variant is "normal" from program start; everything else waits for the first set-up.
namespace {
// Must be constexpr because PER_THREAD declares pos constinit. The zeroed squares read as black
// pawns, not EMPTY, so this is no playable board.
constexpr Position program_start_position() {
    Position p{};
    const char normal[] = "normal";
    // The terminator is not copied; the zeroed array already supplies it for variant_is.
    for (int i = 0; normal[i] != '\0'; ++i) p.variant[i] = normal[i];
    return p;
}
}  // namespace
PER_THREAD Position pos = program_start_position();
const int (&distance)[64][64] = geometry.distance;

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

void rebuild_board_sets() {
    pos.pawn_key = 0;
    for (auto& sets : pos.piece_bb)
        for (Bitboard& b : sets) b = 0;
    pos.color_bb[BLACK] = pos.color_bb[WHITE] = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        const int c = pos.color[sq];
        // EMPTY is 6, one past the last index of piece_bb[c], so empty squares must be skipped
        // before the sets are indexed.
        if (p < PAWN || p > KING || c < BLACK || c > WHITE) continue;
        pos.piece_bb[c][p] |= square_bit(sq);
        pos.color_bb[c] |= square_bit(sq);
        if (p == PAWN) pos.pawn_key ^= zobrist_piece[c][PAWN][sq];
    }
    pos.occupied = pos.color_bb[BLACK] | pos.color_bb[WHITE];
}

bool position_ok() {
    int count[2][5] = {};
    bool king_seen[2] = {false, false};
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        const int c = pos.color[sq];
        if ((p == EMPTY) != (c == EMPTY)) return false;
        if (p == EMPTY) continue;
        if (p < PAWN || p > KING || c < BLACK || c > WHITE) return false;
        // Kings stay out of the counts, whose arrays end at QUEEN.
        if (p == KING)
            king_seen[c] = true;
        else
            ++count[c][p];
    }
    for (int c = BLACK; c <= WHITE; ++c) {
        for (int p = PAWN; p < KING; ++p)
            if (count[c][p] != pos.piece_count[c][p]) return false;
        const int k = pos.king_square[c];
        // A side without a king passes whatever its king_square says.
        if (king_seen[c]) {
            if (k < 0 || k > 63 || pos.piece[k] != KING || pos.color[k] != c) return false;
        }
        // Two rooks and a knight, for example, must give piece_material 2 * 500 + 315 = 1315, with
        // pawns summed apart.
        const int pawns = piece_value[PAWN] * count[c][PAWN];
        const int pieces = piece_value[KNIGHT] * count[c][KNIGHT] + piece_value[BISHOP] * count[c][BISHOP] +
                           piece_value[ROOK] * count[c][ROOK] + piece_value[QUEEN] * count[c][QUEEN];
        if (pawns != pos.pawn_material[c] || pieces != pos.piece_material[c]) return false;
    }
    if (pos.side != WHITE && pos.side != BLACK) return false;
    if (pos.castle < 0 || pos.castle > 15) return false;
    if (pos.ep != NO_SQUARE && (pos.ep < 0 || pos.ep > 63)) return false;
    if (pos.hash != position_key()) return false;
    // The bitboards and the pawn key must say what the squares say.
    HashKey pawn_key = 0;
    Bitboard occupied = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        const int c = pos.color[sq];
        const Bitboard bit = square_bit(sq);
        // The first loop has already rejected bad colours, so c is a valid index here.
        if (p == PAWN) pawn_key ^= zobrist_piece[c][PAWN][sq];
        if (p != EMPTY) occupied |= bit;
        for (int cc = BLACK; cc <= WHITE; ++cc) {
            // Compared both ways, so a stray bit fails as surely as a missing one; on an empty
            // square c matches neither colour and every set must be clear.
            if (((pos.color_bb[cc] & bit) != 0) != (c == cc)) return false;
            for (int t = PAWN; t <= KING; ++t)
                if (((pos.piece_bb[cc][t] & bit) != 0) != (c == cc && p == t)) return false;
        }
    }
    return pawn_key == pos.pawn_key && occupied == pos.occupied;
}
