// The Rebel book format: two random tables, a main and a tournament book of 2-byte move
// records forming depth-first move trees, and the walk that finds the current position in them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "book/book.h"

constexpr int BOOK_RANDOM_COUNT = 1120;  // 14 piece codes x 80 cells
constexpr int BOOK_CELLS = 80;           // cell = 10 x file + rank; rank digits 0 and 9 are borders

// Book board cell values: 0 border, 1 empty, 2..7 White pawn..king, 8..13 Black pawn..king.
constexpr int BOOK_BORDER = 0;
constexpr int BOOK_EMPTY = 1;
constexpr int BOOK_WHITE_PAWN = 2;
constexpr int BOOK_WHITE_KING = 7;
constexpr int BOOK_BLACK_PAWN = 8;
constexpr int BOOK_BLACK_KING = 13;

// Record flags: from-byte bit 6 = last alternative at its depth, bit 7 = last move of a line;
// a to-byte with either high bit set is a move that may be played.
constexpr int BOOK_LAST_ALTERNATIVE = 0x40;
constexpr int BOOK_LEAF = 0x80;
constexpr int BOOK_SQUARE_MASK = 63;
constexpr int BOOK_END_BYTE = 0xFF;

// Longest line the walk follows; a deeper one ends the walk of its block (broken data).
constexpr int MAX_BOOK_LINE = 256;

// Load results, in the order of the status lines.
constexpr int BOOK_OK = 0;
constexpr int BOOK_NO_TOURBOOK = 1;
constexpr int BOOK_NO_RANDOM = 2;
constexpr int BOOK_NO_MAINBOOK = 3;
constexpr int BOOK_ERROR = 4;

// Random tables read from "random1.bin" and "random2.bin"; index = piece code x 80 + cell.
extern std::uint32_t book_random1[BOOK_RANDOM_COUNT];
extern std::uint32_t book_random2[BOOK_RANDOM_COUNT];
// The probe's own board: the current position, then each replayed line.
extern signed char book_board[BOOK_CELLS];
// The two halves of the key of book_board, as last computed by book_key.
extern std::uint32_t book_key1;
extern std::uint32_t book_key2;
// Key of the initial position under the random tables in use; set whenever they are loaded.
extern std::uint32_t book_start_key1;
extern std::uint32_t book_start_key2;

// The main book's bytes and its end record, and the tournament book's (or nullptr).
// Sizes count every byte of the block, end record included.
extern unsigned char* main_book_data;
extern std::size_t main_book_size;
extern unsigned char* tour_book_data;
extern std::size_t tour_book_size;

// Cell of book square s (a1 = 0 .. h8 = 63).
constexpr int book_square_cell(int s) { return 10 * (s % 8) + s / 8 + 1; }

// Recomputes book_key1 and book_key2 from book_board.
void book_key();
// book_board <- the initial position.
void book_board_initial();
// book_board <- the current Position.
void book_board_from_position();
// book_start_key1/2 <- the key of the initial position under the loaded tables.
void compute_book_start_key();

// Reads the random files and the books; says the status line (book/message.h) and answers it.
int rebel_load();
// Frees both data blocks.
void rebel_free();
// Candidates of the current Position (tournament book first, then the main book) into list;
// answers their count.
int rebel_candidates(BookCandidate* list, int max_count);
// Walks one data block for the position with key (k1, k2) and side parity s (0 White to move),
// adding new candidates to list[*count ..]. `tour` selects the tournament book's end rule.
void walk_book(const unsigned char* data, std::size_t size, int tour, std::uint32_t k1,
               std::uint32_t k2, int s, BookCandidate* list, int* count, int max_count);
