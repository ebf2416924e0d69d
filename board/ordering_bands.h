// The bands of the search's move ordering, which the generator scores every move into (the
// search's own bonuses and its pruning margin over them: search/ordering.h). They stay on this
// floor so that the generator writes a move's score where it makes the move: no second pass.
#pragma once

#include "board/position.h"

// Highest first. Captures add 100 * victim - attacker to their band.
constexpr int SCORE_MATE_KILLER = 5000000;
constexpr int SCORE_PROMO_Q = 3000050;
constexpr int SCORE_GOOD_CAPTURE = 3000000;
constexpr int SCORE_KILLER1 = 2800000;
constexpr int SCORE_KILLER1_OLD = 2700000;  // killer1 of two plies earlier
constexpr int SCORE_KILLER2 = 2600000;
constexpr int SCORE_KILLER2_OLD = 2500000;
constexpr int SCORE_PROMO_N = 2300000;
constexpr int SCORE_PROMO_R = 2200000;
constexpr int SCORE_PROMO_B = 2100000;
// Other quiet moves score their history, which the search keeps within 0..SCORE_HISTORY_MAX.
constexpr int SCORE_HISTORY_MAX = 2000000;
constexpr int SCORE_BAD_CAPTURE = -10000;
// Captures-only lists: queen promotions and good captures as above, these for the rest.
constexpr int QSCORE_EP = 0;
constexpr int QSCORE_BAD_CAPTURE = -1;

// Least and most the victim-attacker term adds to a capture band.
constexpr int CAPTURE_TERM_MIN = 100 * PAWN - KING;
constexpr int CAPTURE_TERM_MAX = 100 * KING - PAWN;

static_assert(SCORE_MATE_KILLER > SCORE_GOOD_CAPTURE + CAPTURE_TERM_MAX);
// Good captures and promotions stay above the killers, the killers above the under-promotions.
static_assert(SCORE_GOOD_CAPTURE + CAPTURE_TERM_MIN > SCORE_KILLER1 && SCORE_PROMO_Q > SCORE_KILLER1);
static_assert(SCORE_KILLER1 > SCORE_KILLER1_OLD && SCORE_KILLER1_OLD > SCORE_KILLER2 &&
              SCORE_KILLER2 > SCORE_KILLER2_OLD && SCORE_KILLER2_OLD > SCORE_PROMO_N);
static_assert(SCORE_PROMO_N > SCORE_PROMO_R && SCORE_PROMO_R > SCORE_PROMO_B);
// The history's band lies below every other quiet band, the bad captures below zero.
static_assert(SCORE_PROMO_B >= SCORE_HISTORY_MAX);
static_assert(SCORE_BAD_CAPTURE + CAPTURE_TERM_MAX < 0);
// The quiescence search knows a bad capture by its score alone.
static_assert(QSCORE_BAD_CAPTURE < QSCORE_EP && QSCORE_EP < SCORE_GOOD_CAPTURE + CAPTURE_TERM_MIN);
