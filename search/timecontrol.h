// Search modes, limits, the node counter and the poll for time and input. The front end
// writes the mode and the limits before it calls think; think resets the rest.
#pragma once

constexpr int MODE_THINK = 1;
constexpr int MODE_PONDER = 2;
constexpr int MODE_ANALYZE = 3;

constexpr int NO_TIME_LIMIT = 33554432;  // 2^25 ms

// Polls come every POLL_NODES nodes, or POLL_NODES_ENDGAME when the think starts with
// less material than POLL_ENDGAME_MATERIAL.
constexpr int POLL_NODES = 16384;
constexpr int POLL_NODES_ENDGAME = 1024;
constexpr int POLL_ENDGAME_MATERIAL = 3035;
// Past time_extend a MODE_THINK search stops unless the polling node's alpha is more than
// this far below the previous iteration's score.
constexpr int EXTEND_SCORE_DROP = 19;

extern int search_mode;  // MODE_THINK, MODE_PONDER or MODE_ANALYZE
extern int max_depth;    // iterations run while their depth is below it
extern int time_budget;  // allotment of the last time command; not read by the search
extern int time_soft;    // no new iteration after this (MODE_THINK)
extern int time_extend;  // stop past this unless the score has dropped (MODE_THINK)
extern int time_hard;    // stop at this (MODE_THINK, MODE_ANALYZE)
extern int start_time;   // clock reading when think prepared the search
extern long long nodes;  // nodes of the current think; reset by think
extern int poll_interval;
extern int stop_flag;            // 1 once the search must unwind; cleared only by think
extern int time_checks_enabled;  // set by think once a MODE_THINK search may be interrupted

// Side the engine plays (EMPTY: none). The protocol loop sets it; a set-up clears it, and
// input that stops a MODE_THINK search clears it.
extern int computer_side;

// 1 when waiting input stopped the last MODE_THINK or MODE_PONDER search; the line is still
// unread for the front end. Cleared by think.
extern int stopped_by_input;

// The poll's view of standard input; tests replace them, the defaults are the platform's.
extern int (*poll_input_waiting)();
extern int (*poll_read_line)(char* buf, int size);

// Reads the clock and the input and sets stop_flag by search_mode; alpha is the polling node's.
void check_time(int alpha);

// Set-up reset: a new position leaves the engine without a side to play.
void reset_computer_side();
