// King safety: the castled-corner bonus, the pawn shelter and the attacked squares around each king.
#pragma once

#include "board/position.h"
#include "eval/count.h"
#include "eval/tables.h"

// Value of one file of the shelter for the king of `colour` (file 0..7).
int shelter_file(int colour, int file);

// Pawn shelter of the king on s, scaled by the enemy's piece material.
int king_shelter(int s);

// The pawns' part of it: the shelter of a king of `colour` on file f, before the scaling.
int shelter_sum(int colour, int f);

// The shelter matters as long as the enemy has pieces to attack with.
inline int scaled_shelter(int colour, int sum) { return sum * pos.piece_material[1 - colour] / SHELTER_SCALE; }

// Bonus of a king that has left the centre behind a corner its rook has left.
int king_corner_bonus(int s);

// The squares each colour attacks, sliders stopped by the board's occupancy: by its pawns,
// knights, bishops, rooks and queens, and by its king apart (the cover of a square leaves the
// defender's king out).
struct AttackMaps {
    Bitboard pieces[2];
    Bitboard king[2];
};

// Danger around both kings; each king's penalty is added to out[enemy].
void king_safety(int out[2], const AttackMaps& maps);
// The same compiled for the population-count instruction (eval/count.h).
BRENVIK_POPCNT_TARGET void king_safety_popcnt(int out[2], const AttackMaps& maps);
// The same with the position's maps found afresh.
void king_safety(int out[2]);
