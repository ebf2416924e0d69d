#include "board/movegen.h"
int generate_moves(Move*) { return 0; }
int generate_captures(Move*) { return 0; }
void push_move(int, int, int, Move*, int&) {}
void push_promotions(int, int, Move*, int&) {}
void push_capture(int, int, int, Move*, int&) {}
void push_pawn_capture(int, int, Move*, int&) {}
int capture_looks_bad(int, int) { return 0; }
int move_type_from_text(int, int, const char*) { return 0; }
