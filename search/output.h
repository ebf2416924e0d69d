// Standard output as the engine writes it.
#pragma once

#include "board/position.h"
#include "search/mate.h"

constexpr bool shown_as_mate(int score) { return score > MATE_SHOWN_BOUND || score < -MATE_SHOWN_BOUND; }

// The moves to the mate a mate score stands for: N > 0 mates in N, N <= 0 is mated in -N.
constexpr int moves_to_mate(int score) { return score > 0 ? (MATE - score + 1) / 2 : -((MATE + score + 1) / 2); }

// Ends the program (status 0) once a write to standard output has failed: the reader has gone
// (a GUI that closed the pipe while SIGPIPE is ignored), and nobody will see another move.
void end_if_output_failed();
