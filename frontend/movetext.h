// Coordinate move text as the protocol reads and writes it.
#pragma once

#include "board/position.h"

// Five characters and the terminator: from square, to square, then the promotion letter
// ("qrbn") or a blank for every other move.
constexpr int MOVE_TEXT_SIZE = 6;
void move_text(const Move& m, char* out);

// How a word reads as a move.
constexpr int WORD_NOT_A_MOVE = 0;    // not shaped like a coordinate move
constexpr int WORD_SQUARES = 1;       // *from and *to set
constexpr int WORD_BAD_RANK = -1;     // shaped like a move, but a rank digit 0 or 9

// Reads the squares of a coordinate word such as "e2e4" or "e7e8q"; characters after the
// fourth are left to the move classifier.
int squares_from_word(const char* word, int* from, int* to);

// Target squares of the two castling words for the side to move.
int castle_target(int side, int king_side);

// "O-O" or "O-O-O" for a castling move in Chess960, as the xboard protocol writes it there;
// nullptr for any other move (and for a castling move that is neither).
const char* chess960_castling_text(const Move& m);

// The move as UCI writes it ("e2e4", "e7e8q"); with chess960 a castling as the king taking
// its own rook. out holds at least MOVE_TEXT_SIZE bytes.
void uci_move_text(const Move& m, int chess960, char* out);

// A move of the thinking line: coordinates, "=q" after a promotion, chess960_castling_text for
// castling in Chess960 (empty for a castling move that is neither).
constexpr int THINKING_MOVE_SIZE = 8;
void thinking_move_text(const Move& m, char* out);
