// Mobility and activity of knights, bishops, rooks and queens; bad and trapped bishops.
#pragma once

#include "board/position.h"
#include "eval/count.h"
#include "eval/king.h"
#include "eval/pawns.h"

// square_color of the square of colour c's bishop, for a side with exactly one; the bad-bishop
// and bishop-ending rules read it.
inline int lone_bishop_color(int c) { return square_color(first_square(pos.piece_bb[c][BISHOP])); }

// Whole-board terms; they add to out[colour].
void bad_bishops(int out[2]);
void trapped_bishops(int out[2]);

// One phase's sums over the knights, bishops, rooks, queens and kings of each colour: their
// piece-square values, their terms (eval/piece_rules.h), and (middlegame) the kings' corner
// bonus and shelter.
struct PieceSums {
    int pst[2];
    int pieces[2];
    int king[2];
};

// The sums of the middlegame (MG) or endgame (EG) half, or of both, with the ranks and shelter
// of `pawns`; each piece's reach is found once for both. The middlegame also fills `maps`.
template <bool MG, bool EG>
void piece_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps);
// The same compiled for the population-count instruction (eval/count.h): only where
// popcnt_copy_usable.
template <bool MG, bool EG>
BRENVIK_POPCNT_TARGET void piece_terms_popcnt(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps);

// The attack maps of the current position, as the middlegame piece terms find them.
AttackMaps attack_maps();
