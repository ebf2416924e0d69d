#include "book/rebel.h"
int book_loaded;
int book_misses;
void load_book() {}
int probe_book(Move*) { return 0; }
void free_book() {}
void reset_book_misses() { book_misses = 0; }
