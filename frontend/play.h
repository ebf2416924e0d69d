// Game procedures any protocol front end calls: making an opponent's move, the result check,
// search limits. They print nothing but what the engine procedures below them print.
#pragma once

#include "board/position.h"

// The search makes up to about 100 plies on top of the game, so the game itself stops short of
// the end of the history.
constexpr int SEARCH_HEADROOM = 128;
constexpr int GAME_HISTORY_LIMIT = MAX_HISTORY - SEARCH_HEADROOM;

// 1 when the game history has room for one more move and a search after it.
int history_has_room();

// Finds the generated move with these squares and type and makes it: 1 when made; 0 (position
// unchanged) when there is none, it leaves the own king in check, or the history is full.
int make_input_move(int from, int to, int type);

// Generates the moves of the position and lets the result check print a result line.
void announce_result();
