// Iterative deepening with aspiration windows (think and its hooks are declared in
// search/engine.h, the front ends' view).
#pragma once

#include "board/position.h"
#include "search/engine.h"
#include "search/timecontrol.h"

constexpr int MAX_ITERATIONS = MAX_SEARCH_DEPTH + 1;

extern PER_THREAD int iteration_depth;                      // plies of the iteration in progress
extern PER_THREAD int iteration_score[MAX_ITERATIONS + 1];  // [d + 1]: result of the last search at depth d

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
