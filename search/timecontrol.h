// Search modes, limits, the node counter and the poll for time and input.
#pragma once

constexpr int MODE_THINK = 1;
constexpr int MODE_PONDER = 2;
constexpr int MODE_ANALYZE = 3;

constexpr int NO_TIME_LIMIT = 33554432;  // 2^25 ms

extern int search_mode;
extern int max_depth;
extern int time_budget;
extern int time_soft;
extern int time_extend;
extern int time_hard;
extern int start_time;
extern long long nodes;
extern int poll_interval;
extern int stop_flag;
extern int time_checks_enabled;

// Side the engine plays (EMPTY: none). The protocol loop sets it; a set-up clears it, and
// input that stops a MODE_THINK search clears it.
extern int computer_side;

void check_time(int alpha);

// Set-up reset: a new position leaves the engine without a side to play.
void reset_computer_side();
