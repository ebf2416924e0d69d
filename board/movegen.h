// Pseudo-legal move generation with ordering scores; lists are callers' arrays of MAX_MOVES.
#pragma once

#include "board/position.h"

// Move-ordering bands, highest first. The generator scores every move into one band; the search
// adds the hash and PV bonuses on top. Captures add 100 * victim - attacker to their band.
constexpr int HASH_MOVE_BONUS = 20000000;
constexpr int PV_MOVE_BONUS = 10000000;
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
// Futility pruning spares every move scored above this: the bands above the history's.
constexpr int FUTILITY_SAFE_SCORE = SCORE_HISTORY_MAX - 1;
constexpr int SCORE_BAD_CAPTURE = -10000;
// Captures-only lists: queen promotions and good captures as above, these for the rest.
constexpr int QSCORE_EP = 0;
constexpr int QSCORE_BAD_CAPTURE = -1;

// Least and most the victim-attacker term adds to a capture band.
constexpr int CAPTURE_TERM_MIN = 100 * PAWN - KING;
constexpr int CAPTURE_TERM_MAX = 100 * KING - PAWN;

// Bonused moves come first: the hash move, then the previous line's move, whatever their band.
static_assert(HASH_MOVE_BONUS + SCORE_BAD_CAPTURE + CAPTURE_TERM_MIN >
              PV_MOVE_BONUS + SCORE_MATE_KILLER);
static_assert(PV_MOVE_BONUS + SCORE_BAD_CAPTURE + CAPTURE_TERM_MIN > SCORE_MATE_KILLER);
static_assert(SCORE_MATE_KILLER > SCORE_GOOD_CAPTURE + CAPTURE_TERM_MAX);
// Good captures and promotions stay above the killers, the killers above the under-promotions.
static_assert(SCORE_GOOD_CAPTURE + CAPTURE_TERM_MIN > SCORE_KILLER1 && SCORE_PROMO_Q > SCORE_KILLER1);
static_assert(SCORE_KILLER1 > SCORE_KILLER1_OLD && SCORE_KILLER1_OLD > SCORE_KILLER2 &&
              SCORE_KILLER2 > SCORE_KILLER2_OLD && SCORE_KILLER2_OLD > SCORE_PROMO_N);
static_assert(SCORE_PROMO_N > SCORE_PROMO_R && SCORE_PROMO_R > SCORE_PROMO_B);
// Futility pruning and the late-move reductions, which compare a score with a share of the
// largest history, reach only quiet moves without a killer and bad captures.
static_assert(SCORE_PROMO_B > FUTILITY_SAFE_SCORE && FUTILITY_SAFE_SCORE < SCORE_HISTORY_MAX);
static_assert(SCORE_BAD_CAPTURE + CAPTURE_TERM_MAX < 0);
// The quiescence search knows a bad capture by its score alone.
static_assert(QSCORE_BAD_CAPTURE < QSCORE_EP && QSCORE_EP < SCORE_GOOD_CAPTURE + CAPTURE_TERM_MIN);

// All pseudo-legal moves of the side to move, scored for the main search.
int generate_moves(Move* list);

// With the side to move in check, the moves of generate_moves that may answer it (may_evade with
// these answer squares), scored as in the full list; a piece's moves may come in another order
// (a promotion's four in theirs). -1 when the full list might hold more moves than a list does.
int generate_check_answers(Move* list, Bitboard answers);

// Captures, queen promotions and en-passant captures, scored for the quiescence search.
int generate_captures(Move* list);

// Move type of a coordinate move text such as "e7e8q"; 0 for an ordinary move.
int move_type_from_text(int from, int to, const char* text);

// The search owns the killer, mate-killer and history tables (indexed by ply, `plies` entries,
// and by [from][to]); it hands them to the generator once so that the board needs none of its
// headers. Until then, and for a ply outside the tables, every entry reads as zero.
void use_ordering_tables(const Move* mate_killer, const Move* killer1, const Move* killer2,
                         const int (*history_score)[64], int plies);

// 1 when castling is played in the current variant ("normal" or "fischerandom").
int variant_has_castling();
