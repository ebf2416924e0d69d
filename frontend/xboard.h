// The xboard protocol loop: turns protocol lines into engine calls and formats the replies.
#pragma once

#include "search/engine.h"

// The xboard protocol loop; returns on "quit" or at end of input.
void xboard_loop();

// Carries out one protocol line (a command or a move) as the loop does, without the search
// for the engine's own move that may follow; 1 when the line ends the loop ("quit").
int xboard_execute(const char* text);

// The search's input poll while xboard analyses: one waiting line read; "." and blank lines are
// dropped and the analysis goes on (0); any other line is kept for the loop to carry out next
// and stops it (1), as the end of input does.
int poll_analysis_input();

// Set-up reset: no ponder search is due after a new position.
void reset_ponder_pending();

// The limits the engine's next move would be searched with, from the clock commands so far.
SearchLimits xboard_move_limits();

// The side the engine plays (EMPTY: none): the game commands set it, a set-up clears it, and
// input that stops the engine's own search gives it up until harmless input comes.
extern int computer_side;
// Set-up reset: a new position leaves the engine without a side to play.
void reset_computer_side();

extern int ponder;          // pondering allowed ("hard") or not ("easy")
extern int ponder_pending;  // one ponder search is due; set after every engine move

// Search time for a "hint".
constexpr int HINT_MS = 5000;
