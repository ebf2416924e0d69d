// Several principal variations at once (a GUI's MultiPV): each iteration searches the best root
// move, then the best of the others, and so on, one line at a time.
#pragma once

#include "board/position.h"
#include "search/engine.h"

// Lines an iteration searches (multipv_lines, MAX_LINES: search/engine.h, the front end sets
// it); 1, the default, is the plain search, which never comes here.
// The line being searched, 1 for the best; 0 outside a search of several lines. The thinking
// line writers read it (also while search_lines writes the lines of an iteration).
extern int multipv_line;
// Set while the lines below the first are searched: their thinking lines wait for the end of the
// iteration, when the lines are written best first. Line 1 searches every move and reports as a
// one-line search does.
extern int multipv_output_held;

// One iteration of `depth` plies over the lines: line i is searched as the best root move (with
// its score and row) among those the root accepts and lines 1..i-1 leave out, each line with an
// aspiration window of its own around its score of the iteration before. Searched one at a time,
// a later line can end above an earlier one, so the finished lines (all of them, or those done
// before a stop) are sorted by score, stably, and written in that order; row 0 of pv holds the
// first of them after it (or, when the search stopped in line 1, what line 1 had found). Answers
// the score of line 1 as searched, over every move (the iteration's windows and lazy evaluation
// go by it as in a one-line search); every search calls root_search_observer as think's do.
int search_lines(int depth);

// Forgets the lines of the previous search; think calls it as a search starts.
void clear_lines();

// The lines of the last iteration that finished, best first: their count, and line i's score
// and first move (0 <= i < finished_lines()).
int finished_lines();
int finished_line_score(int i);
Move finished_line_move(int i);
// Row 0 of pv holds line i of the last iteration that finished.
void row_from_finished_line(int i);
