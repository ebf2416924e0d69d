// The engine's side of a probe: its arguments read into men, and a file's value turned into the
// score the engine takes from the side to move's view.
#pragma once

#include <cstdint>

#include "bitbases/endgame.h"
#include "bitbases/library/tables.h"

namespace bitbases {

// The answer when the library has no result.
constexpr int NOT_FOUND = 99999;
// The score of being mated now; a mate N plies away scores MATE - N for the winner.
constexpr int MATE = 32767;

// Reads the probe call's arguments (player 0 or 1, squares 0..63, piece codes of endgame.h's
// piece_of_code or 0 for none) into men; false for any other argument, a square used twice or
// the side not to move in check.
bool men_of_probe(int player, int white_king, int black_king, int piece1, int square1, int piece2, int square2,
                  int piece3, int square3, ProbeMen& men);

// Two kings alone: a draw, unless they stand side by side (no position).
int bare_kings_score(const ProbeMen& men);

// The score of a value byte: an exact mate score for a win or a loss, 0 for a draw.
int score_of_value(std::uint8_t value);
// The score of a probe's answer, NOT_FOUND when it found nothing.
int score_of(const Answer& answer);
// The answer of a fifty-move probe: FIFTY_SCORE + N for a win whose next capture, pawn move or
// mate is N plies away, its negation for such a loss, 0 for a draw under the rule, NOT_FOUND.
constexpr int FIFTY_SCORE = 1000;
int fifty_score_of(const Answer& answer);

}  // namespace bitbases
