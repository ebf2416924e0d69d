// Mobility and activity of knights, bishops, rooks and queens; bad and trapped bishops.
#pragma once

// square_color of the square of each colour's bishop met last in the piece loop of the blended
// and endgame evaluations; read by the bad-bishop and bishop-ending rules.
extern int bishop_square_color[2];

// Empty squares a piece on s reaches (rays stop at the first piece, which is not counted).
int knight_mobility(int s);
int bishop_mobility(int s);
int rook_mobility(int s);
int queen_mobility(int s);

// Per-piece terms besides the piece-square table, for the colour of the piece on s.
int knight_mg(int s);
int knight_eg(int s);
int bishop_mg(int s);
int bishop_eg(int s);
int rook_mg(int s);
int rook_eg(int s);
int queen_mg(int s);
int queen_eg(int s);

// Knight outpost part of knight_mg: 0, v or 2v.
int knight_outpost(int s);

// Whole-board terms; they add to out[colour].
void bad_bishops(int out[2]);
void trapped_bishops(int out[2]);
