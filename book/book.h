// The opening book as the search sees it: load once, ask for a move, release at exit. Two
// formats sit behind it, Polyglot (book/polyglot.h) and Rebel (book/rebel.h); the Polyglot
// book is asked first, and the caller never sees which one answered.
#pragma once

#include "board/position.h"

// Set by load_book when a book of either format is ready; cleared by free_book.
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

// Loads the configured books: one status line for the Rebel book, one more for a Polyglot
// book when one is named. Seeds rand() with the time. Releases books loaded before.
void load_book();
// Writes a legal book move for the current position to *move and answers 1, or answers 0.
// Says "0 0 0 0 Book move" on a hit (book/message.h). Leaves the Position as it found it.
// The book's own rule lives here: a book is ready, fewer than three misses in a row, the game
// not past its 59th ply, and the Rebel book only in normal chess (its lines start from the
// initial position). Whose move it is (not pondering, not analysing) is the caller's part.
int probe_book(Move* move);
// Lists the moves of every loaded book for the current position, with weights and the
// chance of each being played.
void print_book_moves();
// Releases the book data.
void free_book();

// Set-up reset: a new position starts with no misses.
void reset_book_misses();

// Index of the candidate that the draw r (0..63) picks from a list of `count` (>= 1).
int choose_book_candidate(int count, int r);
// The generated legal move that the candidate stands for, written to *move; 0 when there is
// none (such as a promotion, or an illegal book move).
int book_move_from_candidate(const BookCandidate& candidate, Move* move);
