// Several principal variations at once (a GUI's MultiPV): each iteration searches the best root
// move, then the best of the others, and so on, one line at a time.
#pragma once

#include "board/position.h"

constexpr int MAX_LINES = 256;

// Lines an iteration searches; 1 (the default) is the plain search, which never comes here.
// Set by the front end between searches.
extern int multipv_lines;
// The line being searched, 1 for the best; 0 outside a search of several lines. The thinking
// line writers read it.
extern int multipv_line;

// One iteration of `depth` plies over the lines: line i is the best root move (with its score
// and row) among those the root accepts and lines 1..i-1 leave out, each line with an aspiration
// window of its own around its score of the iteration before. Row 0 of pv holds line 1 after it
// (or, when the search stopped in line 1, what line 1 had found). Answers line 1's score; every
// search calls root_search_observer as think's do.
int search_lines(int depth);

// Forgets the lines of the previous search; think calls it as a search starts.
void clear_lines();
