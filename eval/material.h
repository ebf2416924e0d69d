// Whole-board material terms: pairs, material-advantage bonuses and the trade-down bonus.
#pragma once

// Bishop, knight and rook pairs; `endgame` withholds the bishop pair of two bishops against two
// knights. Adds to out[colour].
void pair_terms(int out[2], int endgame);

void material_balance_mg(int out[2]);
void material_balance_eg(int out[2]);

// Rewards exchanges since the search began, against root_piece_material/root_pawn_material.
void trade_down(int out[2]);
