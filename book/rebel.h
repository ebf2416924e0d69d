// The Rebel-format opening book.
#pragma once

#include "board/position.h"

extern int book_loaded;  // set by load_book when a book is in memory
extern int book_misses;  // consecutive probes without a move; reset by every set-up

void load_book();
// Writes a book move to *move and answers 1, or answers 0.
int probe_book(Move* move);
void free_book();

// Set-up reset: a new position starts with no misses.
void reset_book_misses();
