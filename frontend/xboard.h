// The xboard protocol loop: turns protocol lines into engine calls and formats the replies.
#pragma once

// The xboard protocol loop; returns on "quit" or at end of input.
void xboard_loop();

// Carries out one protocol line (a command or a move) as the loop does, without the search
// for the engine's own move that may follow; 1 when the line ends the loop ("quit").
int xboard_execute(const char* text);

// Set-up reset: no ponder search is due after a new position.
void reset_ponder_pending();

extern int ponder;             // pondering allowed ("hard") or not ("easy")
extern int ponder_pending;     // one ponder search is due; set after every engine move
extern int moves_per_control;  // from "level"; 0 means all moves of the game
extern int increment_ms;       // from "level"
extern int own_time_ms;        // engine's clock from "time"; "st" stores its move time here
extern int moves_to_go;        // worked out by "time"

// Limits in force before any "time", "st" or "sd": a real move within a few seconds.
constexpr int STARTUP_SOFT_MS = 2000;
constexpr int STARTUP_EXTEND_MS = 3000;
constexpr int STARTUP_HARD_MS = 5000;

// Search time for a "hint".
constexpr int HINT_MS = 5000;

// "sd" depth bounds: think runs depth - 1 iterations, so below 2 it would find no move.
constexpr int SD_MIN_DEPTH = 2;
constexpr int SD_MAX_DEPTH = 100;
