#include "eval/material.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/tables.h"

namespace {

constexpr int BISHOP_PAIR_NO_ENEMY_BISHOP = 20;
constexpr int BISHOP_PAIR_NO_ENEMY_MINOR = 30;
constexpr int KNIGHT_PAIR = -8;
constexpr int ROOK_PAIR = -16;

// Piece material of two bishops alone and of two knights alone.
constexpr int TWO_BISHOPS_ONLY = 2 * piece_value[BISHOP];
constexpr int TWO_KNIGHTS_ONLY = 2 * piece_value[KNIGHT];

// Piece-material differences and the bonuses they earn, one set a phase.
constexpr int ROOK_AHEAD_DIFF = piece_value[ROOK] - 1;     // more: at least a rook's worth ahead
constexpr int MINOR_AHEAD_DIFF = piece_value[KNIGHT] - 1;  // more: at least a minor piece ahead
constexpr int SMALL_AHEAD_DIFF = 180;                      // at least this much ahead
struct BalanceBonuses {
    int rook_ahead;
    int minor_ahead;
    int small_ahead;
    int minor_count_diff;  // with material even: this many more minor pieces earn the bonus
    int minor_count_bonus;
    int only_queen;
};
constexpr BalanceBonuses MG_BALANCE = {.rook_ahead = 200, .minor_ahead = 100, .small_ahead = 50,
                                       .minor_count_diff = 2, .minor_count_bonus = 50, .only_queen = 50};
// The endgame pays a rook's worth ahead as a minor piece's.
constexpr BalanceBonuses EG_BALANCE = {.rook_ahead = 50, .minor_ahead = 50, .small_ahead = 25,
                                       .minor_count_diff = 3, .minor_count_bonus = 25, .only_queen = 25};

constexpr int TRADE_DOWN_UNIT = 100;
constexpr int TRADED_PAWNS_BONUS = 5;

int minors(int c) { return pos.piece_count[c][BISHOP] + pos.piece_count[c][KNIGHT]; }

// The one colour that has a queen, or EMPTY when both or neither have one.
int only_queen_side() {
    bool w = pos.piece_count[WHITE][QUEEN] > 0, b = pos.piece_count[BLACK][QUEEN] > 0;
    if (w == b) return EMPTY;
    return w ? WHITE : BLACK;
}

}  // namespace

void pair_terms(int out[2], int endgame) {
    int pawns = clamp_index(pos.piece_count[WHITE][PAWN] + pos.piece_count[BLACK][PAWN], MAX_TOTAL_PAWN_INDEX);
    for (int c : {WHITE, BLACK}) {
        int e = 1 - c;
        const int* own = pos.piece_count[c];
        const int* enemy = pos.piece_count[e];
        bool bishops_vs_knights = endgame && pos.piece_material[c] == TWO_BISHOPS_ONLY &&
                                  pos.piece_material[e] == TWO_KNIGHTS_ONLY;
        if (own[BISHOP] == 2 && !bishops_vs_knights) {
            out[c] += bishop_pair_bonus[pawns];
            if (enemy[BISHOP] == 0)
                out[c] += enemy[KNIGHT] == 0 ? BISHOP_PAIR_NO_ENEMY_MINOR : BISHOP_PAIR_NO_ENEMY_BISHOP;
        }
        if (own[KNIGHT] == 2) out[c] += KNIGHT_PAIR;
        if (own[ROOK] == 2) out[c] += ROOK_PAIR;
    }
}

namespace {

void material_balance(int out[2], const BalanceBonuses& b) {
    const int d = pos.piece_material[WHITE] - pos.piece_material[BLACK];
    const int ahead = d > 0 ? WHITE : BLACK;
    const int lead = d > 0 ? d : -d;
    if (lead > ROOK_AHEAD_DIFF) out[ahead] += b.rook_ahead;
    else if (lead > MINOR_AHEAD_DIFF) out[ahead] += b.minor_ahead;
    else if (lead >= SMALL_AHEAD_DIFF) out[ahead] += b.small_ahead;
    else {
        const int m = minors(WHITE) - minors(BLACK);
        if (m >= b.minor_count_diff) out[WHITE] += b.minor_count_bonus;
        else if (m <= -b.minor_count_diff) out[BLACK] += b.minor_count_bonus;
    }
    const int q = only_queen_side();
    if (q != EMPTY) out[q] += b.only_queen;
}

}  // namespace

void material_balance_mg(int out[2]) { material_balance(out, MG_BALANCE); }

void material_balance_eg(int out[2]) { material_balance(out, EG_BALANCE); }

void trade_down(int out[2]) {
    if (pos.piece_material[WHITE] == pos.piece_material[BLACK]) return;
    int a = pos.piece_material[WHITE] > pos.piece_material[BLACK] ? WHITE : BLACK;
    int b = 1 - a;
    if (pos.piece_material[b] < root_piece_material[b])
        out[a] += (root_piece_material[b] - pos.piece_material[b]) / TRADE_DOWN_UNIT;
    if (pos.pawn_material[a] < root_pawn_material[a]) out[b] += TRADED_PAWNS_BONUS;
}
