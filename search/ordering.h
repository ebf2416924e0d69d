// Move ordering: the killer, mate-killer and history tables the generator reads, the
// triangular principal-variation table, next-move selection and the updates made when a
// move raises alpha or cuts off. think clears everything here at its start.
#pragma once

#include <cassert>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/movegen.h"
#include "board/position.h"
#include "search/thread_state.h"

// The search's bonuses over the generator's bands (board/ordering_bands.h): bonused moves come
// first, the hash move, then the previous line's move, whatever their band.
constexpr int HASH_MOVE_BONUS = 20000000;
constexpr int PV_MOVE_BONUS = 10000000;
static_assert(HASH_MOVE_BONUS + SCORE_BAD_CAPTURE + CAPTURE_TERM_MIN >
              PV_MOVE_BONUS + SCORE_MATE_KILLER);
static_assert(PV_MOVE_BONUS + SCORE_BAD_CAPTURE + CAPTURE_TERM_MIN > SCORE_MATE_KILLER);

// Futility pruning spares every move scored above this: the bands above the history's.
constexpr int FUTILITY_SAFE_SCORE = SCORE_HISTORY_MAX - 1;
// Futility pruning and the late-move reductions, which compare a score with a share of the
// largest history, reach only quiet moves without a killer and bad captures.
static_assert(SCORE_PROMO_B > FUTILITY_SAFE_SCORE && FUTILITY_SAFE_SCORE < SCORE_HISTORY_MAX);

// Past this maximum the whole history table is halved.
constexpr int HISTORY_LIMIT = SCORE_HISTORY_MAX;

// The tables (killer1, killer2, mate_killer, history_score, history_max, follow_pv, pv,
// pv_length) are the search thread's: search/thread_state.h.

// Zeroes history, history_max, the three killer tables and pv (not pv_length), and hands the
// tables to the move generator.
void clear_ordering_tables();

// Gives the previous iteration's move at this ply its bonus; follow_pv says whether it was there.
// Answers its index, -1 when it is not in the list.
int sort_pv(int count, Move* list);
// Gives the hash move its bonus; the empty move matches nothing. Answers the index of the move
// that got it, -1 for none.
int add_hash_move_bonus(int count, Move* list, const Move& hash_move);
// In check the moves that cannot answer it (may_evade) are passed over without being made. When
// the others all score differently, the picker brings them up in the order of their scores,
// whatever the passed-over moves do to the list: then they alone are kept, in their order, and
// their number is the answer. When two of them score the same the list stays whole (count).
int keep_only_evasions(Move* list, int count, Bitboard evasions);
// Whether no two moves of the list have the same score.
bool scores_all_differ(const Move* list, int count);
// The list of a node in check, bonuses given and moves that cannot answer the check passed over
// as keep_only_evasions does; *top is the index of a bonused move known to come first, -1 for
// none. With answers_only, and no previous line to follow (its bonus may fall on a move that is
// passed over, and following it depends on that), the moves that may answer are generated alone
// when their scores all differ: the picker, taking the highest score left, brings them up in the
// same order whatever order they are listed in. Otherwise, or when two of them score the same,
// the full list.
int generate_in_check(Move* list, Bitboard answers, bool answers_only, const Move& hash_move, int* top);
// The move picker over one list whose scores no longer change: each pick brings the highest score
// of positions i..count-1 to i (the earliest of equals), swapping two records.
// Many nodes stop after their first move: the first pick reads the list itself, or nothing when
// the caller knows the top move (a bonused one outscores every other); the later scans read a
// copy beside the list, made at the second pick, of keys: a move's score and its place in one
// int, so that the highest key is the highest score at its earliest place, one scan finding both.
struct MovePicker {
    // The scores a move may have from the second pick on: the generator's bands and at most the
    // previous line's bonus (the hash move's outscores every other, so the first pick takes it).
    static constexpr int LOWEST_SCORE = SCORE_BAD_CAPTURE + CAPTURE_TERM_MIN;
    static constexpr int HIGHEST_SCORE = PV_MOVE_BONUS + SCORE_MATE_KILLER;
    // key = (score - KEY_BIAS) * 256 + 255 - place: the score in the upper 24 bits, signed.
    static constexpr int PLACES = 256;
    static constexpr int KEY_BIAS = LOWEST_SCORE + (1 << 23);
    static_assert(MAX_MOVES <= PLACES);
    static_assert(SCORE_MATE_KILLER >= SCORE_GOOD_CAPTURE + CAPTURE_TERM_MAX && SCORE_MATE_KILLER > SCORE_PROMO_Q &&
                  SCORE_MATE_KILLER > SCORE_HISTORY_MAX);
    static_assert(LOWEST_SCORE <= QSCORE_BAD_CAPTURE && HIGHEST_SCORE - LOWEST_SCORE < (1 << 24));

    // Room behind the last key for the padding a four-wide scan reads.
    int key[MAX_MOVES + 3];
    bool copied = false;

    static constexpr int key_of(int score, int place) {
        return (score - KEY_BIAS) * PLACES + (PLACES - 1 - place);
    }
    static constexpr unsigned KEY_BASE = PLACES - 1 - static_cast<unsigned>(KEY_BIAS) * PLACES;
    static constexpr int place_of(int k) { return PLACES - 1 - (k & (PLACES - 1)); }

    // top: the index of a move that scores above every other one, or -1 when none is known.
    void select_first(Move* list, int count, int top) {
        if (top < 0) {
            // One compare a move, the first highest move and its score following it.
            const Move* best = list;
            int high = list[0].score;
            for (const Move* m = list + 1; m < list + count; m++) {
                const int s = m->score;
                const bool higher = s > high;
                best = higher ? m : best;
                high = higher ? s : high;
            }
            top = static_cast<int>(best - list);
        }
        if (top != 0) {
            const Move kept = list[0];
            list[0] = list[top];
            list[top] = kept;
        }
    }

    void select(Move* list, int i, int count) {
        // The keys of i..count-1 are those of the list's records there; behind them the
        // padding, lower than any key, so that a four-wide scan may read past the end.
        if (!copied) {
            // key_of in unsigned arithmetic (the same bits): a shift and an add a move.
            for (int j = i; j < count; j++) {
                assert(list[j].score >= LOWEST_SCORE && list[j].score <= HIGHEST_SCORE);
                key[j] = static_cast<int>(static_cast<unsigned>(list[j].score) * PLACES +
                                          (KEY_BASE - static_cast<unsigned>(j)));
            }
            key[count] = key[count + 1] = key[count + 2] = INT_MIN;
            copied = true;
        }
        int best = key[i];
#if defined(__SSE2__)
        if (count - i >= WIDE_SCAN_MIN) {
            best = highest_key(i, count);
        } else
#endif
        {
            for (int j = i + 1; j < count; j++) best = key[j] > best ? key[j] : best;
        }
        const int b = place_of(best);
        if (b != i) {
            const Move kept = list[i];
            list[i] = list[b];
            list[b] = kept;
            // The displaced move's score at its new place; place i is not read again.
            key[b] = (key[i] & ~(PLACES - 1)) + (PLACES - 1 - b);
        }
    }

#if defined(__SSE2__)
    // Long lists: the highest key four at a time.
    static constexpr int WIDE_SCAN_MIN = 8;

    static __m128i larger(__m128i a, __m128i b) {
        const __m128i a_greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(a_greater, a), _mm_andnot_si128(a_greater, b));
    }
    static __m128i load(const int* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    int highest_key(int from, int count) const {
        // Two running maxima, so that each waits only on every second load.
        const int* at = key + from;
        const int words = (count - from + 3) / 4;
        __m128i even = load(at);
        __m128i odd = load(at + 4);
        int w = 2;
        for (; w + 1 < words; w += 2) {
            even = larger(load(at + 4 * w), even);
            odd = larger(load(at + 4 * w + 4), odd);
        }
        if (w < words) even = larger(load(at + 4 * w), even);
        __m128i best = larger(even, odd);
        best = larger(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
        best = larger(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(best);
    }
#endif

    // The pick for position i of the loop over the list.
    void pick(Move* list, int i, int count, int top) {
        if (i == 0) select_first(list, count, top);
        else select(list, i, count);
    }
};
// The copy's unsigned sums are key_of's keys.
static_assert(static_cast<int>(static_cast<unsigned>(MovePicker::HIGHEST_SCORE) * MovePicker::PLACES +
                               MovePicker::KEY_BASE - 7u) == MovePicker::key_of(MovePicker::HIGHEST_SCORE, 7));
static_assert(static_cast<int>(static_cast<unsigned>(MovePicker::LOWEST_SCORE) * MovePicker::PLACES +
                               MovePicker::KEY_BASE - 200u) == MovePicker::key_of(MovePicker::LOWEST_SCORE, 200));

// pv[ply] = move followed by the child's line.
void update_pv(const Move& move);

// A move raised alpha at this depth (quarter plies): history credit, halving past the limit.
void note_alpha_raised(const Move& move, int depth);
// A move reached beta with score; call after the move is taken back.
void note_cutoff(const Move& move, int score);
