// The score bands near a mate, every one counted from MATE (board/position.h): the side mated
// at ply p of the search scores p - MATE, the side that mates MATE - p.
#pragma once

#include "board/position.h"

// Beyond this a score is one of the search's mates (within 64 plies of the root); the table
// keeps such a score as a distance from the stored position.
constexpr int MATE_BOUND = MATE - 64;
// Pre-move pruning (the one-ply static return, futility) leaves alone a window whose bound lies
// beyond this.
constexpr int PRUNE_SCORE_LIMIT = MATE - 65;
// A null-move result below ply - MATE_THREAT_OFFSET: passing lets the opponent mate at once.
constexpr int MATE_THREAT_OFFSET = MATE - 3;
// Scores shown as a mate: the search's own mates and the bitbases', whose distances (up to 127
// moves, counted from the root) reach far below the search's mate bound; the bitbases' wins
// without a distance stay under 30000. The search itself keeps to its own bound.
constexpr int MATE_SHOWN_BOUND = MATE - 512;
