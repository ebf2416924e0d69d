/*
 * Recognises endings where plain score sums mislead, from the piece counts in pos and, for bishop
 * endings, the colours of the bishops' squares. The evaluator's endgame branch asks for drawn
 * material first, then for the bishop ending, and later adds the few-pawn penalties and asks for
 * the rook rule. Apart from those penalties the functions only return a verdict or divisor; the
 * caller does the scaling.
 */
#include "eval/endgame.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/pieces.h"

namespace {

constexpr int NO_PAWNS_PENALTY = -50;
constexpr int ONE_PAWN_PENALTY = -25;
constexpr int DIFFERENT_BISHOPS_DIVISOR = 16;
constexpr int SAME_BISHOPS_DIVISOR = 8;

inline int count(int c, int type) { return pos.piece_count[c][type]; }
inline int minors(int c) { return count(c, KNIGHT) + count(c, BISHOP); }

// A lone rook against two minor pieces and no rook.
bool rook_against_two_minors(int c) {
    int e = 1 - c;
    return count(c, ROOK) == 1 && minors(c) == 0 && count(e, ROOK) == 0 && minors(e) == 2;
}

}  // namespace

int material_draw() {
    for (int c : {WHITE, BLACK})
        if (count(c, PAWN) > 0 || count(c, QUEEN) > 0) return 0;
    int w_r = count(WHITE, ROOK), b_r = count(BLACK, ROOK);
    int w_b = count(WHITE, BISHOP), b_b = count(BLACK, BISHOP);
    int w_n = count(WHITE, KNIGHT), b_n = count(BLACK, KNIGHT);
    // Bare kings pass too, as do two knights against two.
    if (w_r + b_r == 0 && w_b + b_b == 0 && w_n <= 2 && b_n <= 2) return 1;
    // Bishops alone, with counts at most one apart: 1 against 0 or 2 against 1 is a draw, 2
    // against 0 is not.
    if (w_r + b_r == 0 && w_n + b_n == 0 && w_b + b_b > 0 && w_b - b_b <= 1 && b_b - w_b <= 1) return 1;
    if (rook_against_two_minors(WHITE) || rook_against_two_minors(BLACK)) return 1;
    if (w_r == 1 && b_r == 1 && minors(WHITE) <= 1 && minors(BLACK) <= 1) return 1;
    return 0;
}

int bishop_ending_divisor() {
    for (int c : {WHITE, BLACK})
        if (count(c, BISHOP) != 1 || count(c, KNIGHT) != 0 || count(c, ROOK) != 0 || count(c, QUEEN) != 0)
            return 0;
    // The loop has left exactly one bishop a side, so there is one square colour each to compare.
    if (lone_bishop_color(WHITE) != lone_bishop_color(BLACK)) return DIFFERENT_BISHOPS_DIVISOR;
    // Five pawns against four gives 8; five against three returns 0, and the ending is scored like
    // any other.
    int d = count(WHITE, PAWN) - count(BLACK, PAWN);
    if (d >= -1 && d <= 1) return SAME_BISHOPS_DIVISOR;
    return 0;
}

void pawn_count_penalties(int out[2]) {
    for (int c : {WHITE, BLACK}) {
        if (count(c, PAWN) == 0) out[c] += NO_PAWNS_PENALTY;
        else if (count(c, PAWN) == 1) out[c] += ONE_PAWN_PENALTY;
    }
}

int rook_ending_rule() {
    if (count(WHITE, QUEEN) || count(BLACK, QUEEN) || count(WHITE, ROOK) != 1 || count(BLACK, ROOK) != 1)
        return ROOK_ENDING_NONE;
    int wp = count(WHITE, PAWN), bp = count(BLACK, PAWN);
    int wm = minors(WHITE), bm = minors(BLACK);
    // A pawnless side needs a minor piece here: a bare rook against rook and pawn gets
    // ROOK_ENDING_NONE.
    if (wp == 1 && bp == 0 && wm <= 1 && bm == 1) return ROOK_ENDING_SCALE;
    if (wp == 1 && bp == 1 && wm <= 1 && bm <= 1) return ROOK_ENDING_SCALE;
    if (wp == 0 && bp == 1 && wm == 1 && bm <= 1) return ROOK_ENDING_SCALE;
    // A rook and a minor piece against a rook and two or three pawns holds.
    if (wp == 0 && (bp == 2 || bp == 3) && wm == 1 && bm == 0) return ROOK_ENDING_DRAW;
    if ((wp == 2 || wp == 3) && bp == 0 && wm == 0 && bm == 1) return ROOK_ENDING_DRAW;
    return ROOK_ENDING_NONE;
}
