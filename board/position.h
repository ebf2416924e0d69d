// The one game state of the engine and the small codes and tables around it.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/geometry.h"
#include "board/thread_state.h"

// Squares: 0 = a8 ... 7 = h8, 56 = a1 ... 63 = h1. file = sq & 7, row = sq >> 3 (row 0 is rank 8).
constexpr int NO_SQUARE = -1;
// Every square by name, rank 8 first.
constexpr int A8 = 0, B8 = 1, C8 = 2, D8 = 3, E8 = 4, F8 = 5, G8 = 6, H8 = 7;
constexpr int A7 = 8, B7 = 9, C7 = 10, D7 = 11, E7 = 12, F7 = 13, G7 = 14, H7 = 15;
constexpr int A6 = 16, B6 = 17, C6 = 18, D6 = 19, E6 = 20, F6 = 21, G6 = 22, H6 = 23;
constexpr int A5 = 24, B5 = 25, C5 = 26, D5 = 27, E5 = 28, F5 = 29, G5 = 30, H5 = 31;
constexpr int A4 = 32, B4 = 33, C4 = 34, D4 = 35, E4 = 36, F4 = 37, G4 = 38, H4 = 39;
constexpr int A3 = 40, B3 = 41, C3 = 42, D3 = 43, E3 = 44, F3 = 45, G3 = 46, H3 = 47;
constexpr int A2 = 48, B2 = 49, C2 = 50, D2 = 51, E2 = 52, F2 = 53, G2 = 54, H2 = 55;
constexpr int A1 = 56, B1 = 57, C1 = 58, D1 = 59, E1 = 60, F1 = 61, G1 = 62, H1 = 63;

// Piece types and colours share the EMPTY code.
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;

constexpr int BLACK = 0;
constexpr int WHITE = 1;

// Castling-rights bits of Position::castle.
constexpr int CASTLE_WK = 1;
constexpr int CASTLE_WQ = 2;
constexpr int CASTLE_BK = 4;
constexpr int CASTLE_BQ = 8;

// Index into Position::castle_rook.
constexpr int ROOK_BQ = 0;
constexpr int ROOK_BK = 1;
constexpr int ROOK_WQ = 2;
constexpr int ROOK_WK = 3;

// Move types. 0 is what the text classifier answers for an ordinary move.
constexpr int MOVE_NORMAL = 1;
constexpr int MOVE_CASTLE = 2;
constexpr int MOVE_EP = 3;
constexpr int MOVE_DOUBLE = 4;
constexpr int MOVE_PROMO_Q = 5;
constexpr int MOVE_PROMO_R = 6;
constexpr int MOVE_PROMO_B = 7;
constexpr int MOVE_PROMO_N = 8;

constexpr bool is_promotion(int type) { return type >= MOVE_PROMO_Q && type <= MOVE_PROMO_N; }

constexpr int MAX_MOVES = 256;
// Plies from the root that the search's tables (killers, principal variation) hold.
constexpr int MAX_PLY = 100;
constexpr int MAX_HISTORY = 4096;
constexpr int VARIANT_SIZE = 256;

constexpr int MATE = 32767;

using HashKey = std::uint64_t;

// A move of a list. Layout: four ints, from/to squares, type, ordering score.
// All four fields 0 is the empty move (also the null move's record).
struct Move {
    int from;
    int to;
    int type;
    int score;
};

// The empty move: no move found, the null move's record.
constexpr Move NO_MOVE{0, 0, 0, 0};
// From and to both a8: no move of any list.
constexpr bool is_empty_move(const Move& m) { return m.from == 0 && m.to == 0; }

// One record per move made, enough to take the move back exactly.
struct HistoryRecord {
    Move move;
    int captured;  // piece type taken on `to`; EMPTY for castling and en passant
    int castle;
    int ep;
    int fifty;
    HashKey hash;  // key of the position in which the move was played
};

struct Position {
    int piece[64];
    int color[64];
    int side;
    int castle;
    int ep;
    int fifty;
    HashKey hash;
    // Key of the pawns alone: the zobrist_piece keys of every pawn on the board.
    HashKey pawn_key;
    // The squares of each colour's pieces by type (kings included), of each colour, of all.
    Bitboard piece_bb[2][6];
    Bitboard color_bb[2];
    Bitboard occupied;
    int ply;
    int hply;
    int king_square[2];
    int castle_rook[4];
    int piece_count[2][5];
    int pawn_material[2];
    int piece_material[2];
    HistoryRecord history[MAX_HISTORY];
    char variant[VARIANT_SIZE];
};

// The variant being played, by its xboard name: "normal", "fischerandom" or another.
inline bool variant_is(const char* name) { return std::strcmp(pos.variant, name) == 0; }

// A castling's king target in either variant: g1/g8 castles king side, c1/c8 queen side.
constexpr bool castles_king_side(int to) { return to == G1 || to == G8; }
constexpr bool castles_queen_side(int to) { return to == C1 || to == C8; }

// Earlier positions of the game since the last capture or pawn move that equal the current one,
// counted up to `enough`: the search stops at the first, the game result wants them all.
inline int repetitions(int enough = MAX_HISTORY) {
    int first = pos.hply - pos.fifty;
    if (first < 0) first = 0;
    int seen = 0;
    for (int i = first; i < pos.hply; ++i)
        if (pos.history[i].hash == pos.hash && ++seen == enough) break;
    return seen;
}

// Piece values for pawn .. king; the material sums use the first five.
inline constexpr int piece_value[6] = {100, 315, 320, 500, 950, 32767};

constexpr int file_of(int sq) { return sq & 7; }
constexpr int row_of(int sq) { return sq >> 3; }

// 0 light, 1 dark: a8 and h1 are light.
constexpr int square_color(int sq) { return ((sq & 7) + (sq >> 3)) & 1; }

// King-move distance between two squares (the geometry's table).
extern const int (&distance)[64][64];

// Castling rights are ANDed with the masks of a move's two squares; rebuilt by every set-up.
extern int castle_mask[64];

// Square for text such as "e3"; no checking.
constexpr int square_from_text(char file, char rank) { return (file - 'a') + 8 * (8 - (rank - '0')); }

// Recomputes pawn_material and piece_material from piece_count.
inline void update_material() {
    for (int c = BLACK; c <= WHITE; ++c) {
        const int* n = pos.piece_count[c];
        pos.pawn_material[c] = piece_value[PAWN] * n[PAWN];
        pos.piece_material[c] = piece_value[KNIGHT] * n[KNIGHT] + piece_value[BISHOP] * n[BISHOP] +
                                piece_value[ROOK] * n[ROOK] + piece_value[QUEEN] * n[QUEEN];
    }
}

// Rebuilds the bitboards and the pawn key from the 64 squares; the set-up calls it, and so must
// anything else that writes the squares directly.
void rebuild_board_sets();

// Debug check: keys, counts, material, bitboards and king squares agree with the 64 squares.
bool position_ok();
