// Search limits from the protocol's clock commands, as pure arithmetic so it can be checked
// without a game.
#pragma once

// Limits of one allotment, all times in milliseconds.
struct TimeAllotment {
    int max_depth;
    int budget;
    int soft;
    int extend;
    int hard;
    int moves_to_go;  // moves assumed to the next control; 0 when the increment rule applied
};

// Reserve kept back from the engine's clock on every "time" command.
constexpr int TIME_RESERVE_MS = 300;
// Below this much time after the reserve the search depth is capped lower.
constexpr int LOW_TIME_MS = 3000;
constexpr int LOW_TIME_DEPTH = 50;
constexpr int FULL_DEPTH = 100;
// Moves assumed to go in a game without a move count per control.
constexpr int DEFAULT_MOVES_TO_GO = 40;

// Allotment for the engine's remaining clock own_ms, given the "level" values and the game so
// far (hply, the colour the engine plays). Intermediate sums are taken wide and saturated, so a
// huge clock gives huge limits instead of wrapping negative.
TimeAllotment allot_time(int own_ms, int moves_per_control, int increment_ms, int hply, int engine_side);

// v saturated to the int range.
int clamp_to_int(long long v);
