// The console for a person at a terminal: the prompt, the maintenance commands, "xboard".
#pragma once

// Depth of a "perft" given without a number.
constexpr int PERFT_DEFAULT_DEPTH = 5;
// Deepest "perft" run: each level holds a move list on the stack, and no deeper count could
// ever finish anyway.
constexpr int PERFT_MAX_DEPTH = 64;

// Runs the prompt loop; answers the exit status (0 at end of input, after "quit" and after the
// xboard loop has returned; the last two run the shutdown first).
int console_loop();

// Carries out one console line. Answers -1 to go on with the loop, else the exit status.
int run_console_line(const char* line);

// Set-up reset: notes that a position is on the board, so "eval" without a FEN can use it.
void mark_position_set_up();
