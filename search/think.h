// Iterative deepening: the one entry point for every search.
#pragma once

#include "board/position.h"

// The move to play, or the empty move when the root has no legal move.
Move think();
