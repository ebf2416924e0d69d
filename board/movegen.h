// Pseudo-legal move generation with ordering scores; lists are callers' arrays of MAX_MOVES.
#pragma once

#include "board/position.h"

int generate_moves(Move* list);
int generate_captures(Move* list);
void push_move(int from, int to, int type, Move* list, int& count);
void push_promotions(int from, int to, Move* list, int& count);
void push_capture(int from, int to, int type, Move* list, int& count);
void push_pawn_capture(int from, int to, Move* list, int& count);
int capture_looks_bad(int from, int to);

// Move type of a coordinate move text such as "e7e8q"; 0 for an ordinary move.
int move_type_from_text(int from, int to, const char* text);
