// What ends one search, as the front ends give it: the mode and the limits of depth, nodes, a
// mate and time.
#pragma once

#include "board/position.h"

constexpr int MODE_THINK = 1;
constexpr int MODE_PONDER = 2;
constexpr int MODE_ANALYZE = 3;

constexpr int NO_TIME_LIMIT = 33554432;  // 2^25 ms
// Deepest iteration a search runs, one short of the plies the search tables hold;
// iteration_score keeps one entry past it.
constexpr int MAX_SEARCH_DEPTH = MAX_PLY - 1;

// What ends one search. The front end fills it in (frontend/timeallot.h works the times out of
// the clock) and hands it to engine_search (search/engine.h), which gives think its copy. Times
// in milliseconds from the start of the think.
struct SearchLimits {
    int mode = MODE_THINK;
    int depth = MAX_SEARCH_DEPTH;  // deepest iteration, in plies
    long long nodes = 0;           // stop once this many nodes are searched; 0: no cap
    int mate = 0;                  // stop once a mate in at most this many moves is proved; 0: none
    int soft = NO_TIME_LIMIT;      // no new iteration after this (MODE_THINK)
    int extend = NO_TIME_LIMIT;    // stop past this unless the score has dropped (MODE_THINK)
    int hard = NO_TIME_LIMIT;      // stop at this (MODE_THINK, MODE_ANALYZE)
    int analysis = 0;              // 1: a search for the user to read, at full strength whatever the level
    int engine_side = EMPTY;       // the colour the engine plays (EMPTY: none), for the lazy-eval rule
};
