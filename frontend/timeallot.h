// Search limits from the clock a GUI gives, as one pure function for every protocol: the
// xboard and UCI front ends fill in a ClockState from their commands and call allot_time.
#pragma once

#include "board/position.h"
#include "search/engine.h"

// What the GUI said about the clock for the coming move. A field left at its default was not
// given. Times in milliseconds.
struct ClockState {
    int own_ms = -1;            // the engine's remaining time ("time", wtime/btime)
    int increment_ms = 0;       // added after each move ("level", winc/binc)
    int moves_per_control = 0;  // moves per control ("level"); 0: all moves of the game
    int moves_to_go = 0;        // moves left to the next control (movestogo); 0: work it out
    int move_time_ms = -1;      // fixed time per move ("st", movetime); 0 moves at once
    int depth = 0;              // depth cap in plies ("sd", go depth); 0: none
    long long nodes = 0;        // node cap (go nodes); 0: none
    int mate = 0;               // stop at a proved mate in at most this many moves (go mate); 0: none
    bool infinite = false;      // no time limit at all (analysis, go infinite, ponder)
    int hply = 0;               // half-moves of the game so far
    int engine_side = EMPTY;    // the colour the engine plays
};

// Reserve kept back from the engine's clock; no limit exceeds the clock minus the reserve.
constexpr int TIME_RESERVE_MS = 300;
// Kept back from a fixed time per move: what the last poll, the pipe and a busy machine add
// before the GUI reads the move. On a machine loaded four times over its cores, cutechess saw
// 1 s moves answered up to 56 ms late in 10 of 100 and 177 ms at worst (tools/movetime/games.py
// --log); alone, a search answers within 33 ms of its limit (tools/movetime/overshoot.py).
constexpr int FIXED_TIME_MARGIN_MS = 50;
// With less than the reserve left, a move may spend this fraction of what is left (1/N).
constexpr int LOW_CLOCK_SHARE = 10;
// Below this much time after the reserve the search depth is capped lower.
constexpr int LOW_TIME_MS = 3000;
constexpr int LOW_TIME_DEPTH = 49;
// Moves assumed to go when the control does not say.
constexpr int DEFAULT_MOVES_TO_GO = 40;
// Increment rule: a move's share is the increment plus the usable clock over this many moves
// (or over the moves to go when fewer); soft, extend and hard are these multiples of it.
constexpr int INCREMENT_CLOCK_DIVISOR = 30;
constexpr int SOFT_SHARE_DIVISOR = 2;   // soft = share / 2
constexpr int EXTEND_SHARE_NUM = 3;     // extend = 3 share / 2
constexpr int EXTEND_SHARE_DEN = 2;
constexpr int HARD_SHARE_FACTOR = 4;    // hard = 4 share
// Below this many increments on the clock the increment rule lives on part of the increment.
constexpr int SHORT_CLOCK_INCREMENTS = 3;
constexpr int SHORT_CLOCK_INCREMENT_PERCENT = 75;
// Moves-to-go rule for g moves: soft = R / 2g, extend = 3R / 2g, hard = 10R / (g + 9).
constexpr int HARD_MOVES_NUM = 10;
constexpr int HARD_MOVES_EXTRA = 9;
// Limits when nothing has been said about the clock or the depth: a move within seconds.
constexpr int STARTUP_SOFT_MS = 2000;
constexpr int STARTUP_EXTEND_MS = 3000;
constexpr int STARTUP_HARD_MS = 5000;

// The limits for the coming move, mode MODE_THINK (the caller sets another mode). In order:
// infinite gives no time limit; a fixed move time is used less FIXED_TIME_MARGIN_MS, capped by
// the clock minus the reserve when a clock below the move time is given; with a clock, the
// increment rule when the increment is above 0 (a clock below one increment holds the increment
// too: the move of an increment-only game lives on it), else the moves-to-go rule; with no clock, no
// time limit when a depth, node or mate limit is given, else the start-up limits. The depth,
// node and mate limits apply in every case.
SearchLimits allot_time(const ClockState& clock);

// Moves assumed to the next control: moves_to_go when given, else worked out from
// moves_per_control, hply and the engine's colour, else DEFAULT_MOVES_TO_GO. At least 1.
int assumed_moves_to_go(const ClockState& clock);

// v saturated to the int range.
int clamp_to_int(long long v);
