// Pseudo-legal move generation with ordering scores; lists are callers' arrays of MAX_MOVES.
#pragma once

#include "board/position.h"

// All pseudo-legal moves of the side to move, scored for the main search.
int generate_moves(Move* list);

// Captures, queen promotions and en-passant captures, scored for the quiescence search.
int generate_captures(Move* list);

// Append one move with its main-search score.
void push_move(int from, int to, int type, Move* list, int& count);
// push_move with queen, rook, bishop, knight promotion, in this order.
void push_promotions(int from, int to, Move* list, int& count);
// Append one move with its quiescence score.
void push_capture(int from, int to, int type, Move* list, int& count);
// push_capture as a queen promotion on the first or last row, else as a normal move.
void push_pawn_capture(int from, int to, Move* list, int& count);

// 1 when the capture on `to` gives a clearly more valuable piece to a pawn recapture.
int capture_looks_bad(int from, int to);

// Move type of a coordinate move text such as "e7e8q"; 0 for an ordinary move.
int move_type_from_text(int from, int to, const char* text);

// The search owns the killer, mate-killer and history tables (indexed by ply, `plies` entries,
// and by [from][to]); it hands them to the generator once so that the board needs none of its
// headers. Until then, and for a ply outside the tables, every entry reads as zero.
void use_ordering_tables(const Move* mate_killer, const Move* killer1, const Move* killer2,
                         const int (*history_score)[64], int plies);

// 1 when castling is played in the current variant ("normal" or "fischerandom").
int variant_has_castling();
