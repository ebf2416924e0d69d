// The opening book as the search sees it: load once, ask for a move, release at exit. The
// file format behind it is the Rebel one (book/rebel.h); another format would sit beside it
// and be asked here, without the caller noticing.
#pragma once

#include "board/position.h"

// Set by load_book when a book is in memory; cleared by free_book.
extern int book_loaded;
// Consecutive probes without a candidate; reset by every set-up (reset_book_misses).
extern int book_misses;

// Weight of the first, second, ... candidate; later ones weigh 0.
constexpr int BOOK_WEIGHT_COUNT = 16;
inline constexpr signed char BOOK_WEIGHTS[BOOK_WEIGHT_COUNT] = {8, 4, 2, 1, 1, 1, 1, 1,
                                                                 1, 1, 1, 1, 1, 0, 0, 0};
// Candidates kept per probe; beyond the sixteenth none can be chosen anyway.
constexpr int MAX_BOOK_CANDIDATES = 64;

// A book move found for the current position, as two cells of the book board and its text.
struct BookCandidate {
    int from_cell;
    int to_cell;
    char text[6];  // "e2e4" and the terminator; a fifth letter is never written
};

// Loads the configured books and prints one status line. Seeds rand() with the time.
void load_book();
// Writes a legal book move for the current position to *move and answers 1, or answers 0.
// Prints "0 0 0 0 Book move" on a hit. Leaves the Position as it found it.
int probe_book(Move* move);
// Releases the book data.
void free_book();

// Set-up reset: a new position starts with no misses.
void reset_book_misses();

// Index of the candidate that the draw r (0..63) picks from a list of `count` (>= 1).
int choose_book_candidate(int count, int r);
// The generated legal move that the candidate stands for, written to *move; 0 when there is
// none (such as a promotion, or an illegal book move).
int book_move_from_candidate(const BookCandidate& candidate, Move* move);
