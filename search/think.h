// Iterative deepening with aspiration windows (think and its hooks are declared in
// search/engine.h, the front ends' view).
#pragma once

#include "board/position.h"
#include "search/engine.h"
#include "search/thread_state.h"
#include "search/timecontrol.h"

// MAX_ITERATIONS, iteration_depth, iteration_score: search/thread_state.h.

// A search of the current position with search_limits as set: the move to play, or the empty
// move when the root has no legal move. Asks the book first when the book may be used. The
// helper threads (search/threads.h) search beside it. The front ends go through engine_search.
Move think();
// think with where its move came from and the reply it expects.
ThinkResult think_result();

// The hooks engine_search sets for one search (nullptr: none). The thinking line's sink: the
// search's report and the root score of a new main line (print_thinking_line).
extern void (*thinking_line_writer)(const SearchReport& report, int score);
// Called, when set, after every root search with its depth in plies, window and result; tests
// follow the aspiration windows through it.
extern void (*root_search_observer)(int depth, int alpha, int beta, int score);
// Called, when set, as the root starts on each legal move, with its number (1 for the first).
extern void (*root_move_observer)(const Move& move, int number);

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
