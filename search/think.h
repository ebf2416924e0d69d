// Iterative deepening with aspiration windows: the one entry point for every search.
#pragma once

#include "board/position.h"
#include "search/engine.h"
#include "search/timecontrol.h"

constexpr int MAX_ITERATIONS = MAX_SEARCH_DEPTH + 1;

extern PER_THREAD int iteration_depth;                      // plies of the iteration in progress
extern PER_THREAD int iteration_score[MAX_ITERATIONS + 1];  // [d + 1]: result of the last search at depth d

// Called, when set, after every root search with its depth in plies, window and result; tests
// follow the aspiration windows through it.
extern void (*root_search_observer)(int depth, int alpha, int beta, int score);

// The move to play, or the empty move when the root has no legal move. Asks the book first
// when the book may be used. The helper threads (search/threads.h) search beside it.
Move think();
// 1 when the last think's move came from the book (no search ran).
extern int think_answered_from_book;

// A helper thread's search of the position it was given, until the iteration limit `deepest`
// or the stop flag: think without the book, the clock or any output. engine_side: the main
// search's search_limits.engine_side (it steers lazy evaluation).
void helper_think(int deepest, int engine_side);

// The thinking line for the main line in pv row 0 with this root score: the search's report
// (search/engine.h) handed to thinking_line_writer, the front end's format (the console's from
// start-up, each protocol's while its loop runs); nothing when none is set. It is called also
// when the report's line is empty, as after a root move scored from the bitbases.
void print_thinking_line(int score);
extern void (*thinking_line_writer)(const SearchReport& report, int score);
