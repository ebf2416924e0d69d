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
constexpr int TWO_BISHOPS_ONLY = 2 * 320;
constexpr int TWO_KNIGHTS_ONLY = 2 * 315;

// Piece-material differences and the bonuses they earn.
constexpr int ROOK_AHEAD_DIFF = 499;    // more than this: at least a rook's worth ahead
constexpr int MINOR_AHEAD_DIFF = 314;   // more than this: at least a minor piece ahead
constexpr int SMALL_AHEAD_DIFF = 180;   // at least this much ahead
constexpr int MG_ROOK_AHEAD = 200;
constexpr int MG_MINOR_AHEAD = 100;
constexpr int MG_SMALL_AHEAD = 50;
constexpr int MG_MINOR_COUNT_DIFF = 2;
constexpr int MG_MINOR_COUNT_BONUS = 50;
constexpr int MG_ONLY_QUEEN = 50;
constexpr int EG_MINOR_AHEAD = 50;
constexpr int EG_SMALL_AHEAD = 25;
constexpr int EG_MINOR_COUNT_DIFF = 3;
constexpr int EG_MINOR_COUNT_BONUS = 25;
constexpr int EG_ONLY_QUEEN = 25;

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

void material_balance_mg(int out[2]) {
    int d = pos.piece_material[WHITE] - pos.piece_material[BLACK];
    if (d > ROOK_AHEAD_DIFF) out[WHITE] += MG_ROOK_AHEAD;
    else if (d < -ROOK_AHEAD_DIFF) out[BLACK] += MG_ROOK_AHEAD;
    else if (d > MINOR_AHEAD_DIFF) out[WHITE] += MG_MINOR_AHEAD;
    else if (d < -MINOR_AHEAD_DIFF) out[BLACK] += MG_MINOR_AHEAD;
    else if (d >= SMALL_AHEAD_DIFF) out[WHITE] += MG_SMALL_AHEAD;
    else if (d <= -SMALL_AHEAD_DIFF) out[BLACK] += MG_SMALL_AHEAD;
    else {
        int m = minors(WHITE) - minors(BLACK);
        if (m >= MG_MINOR_COUNT_DIFF) out[WHITE] += MG_MINOR_COUNT_BONUS;
        else if (m <= -MG_MINOR_COUNT_DIFF) out[BLACK] += MG_MINOR_COUNT_BONUS;
    }
    int q = only_queen_side();
    if (q != EMPTY) out[q] += MG_ONLY_QUEEN;
}

void material_balance_eg(int out[2]) {
    int d = pos.piece_material[WHITE] - pos.piece_material[BLACK];
    if (d > MINOR_AHEAD_DIFF) out[WHITE] += EG_MINOR_AHEAD;
    else if (d < -MINOR_AHEAD_DIFF) out[BLACK] += EG_MINOR_AHEAD;
    else if (d >= SMALL_AHEAD_DIFF) out[WHITE] += EG_SMALL_AHEAD;
    else if (d <= -SMALL_AHEAD_DIFF) out[BLACK] += EG_SMALL_AHEAD;
    else {
        int m = minors(WHITE) - minors(BLACK);
        if (m >= EG_MINOR_COUNT_DIFF) out[WHITE] += EG_MINOR_COUNT_BONUS;
        else if (m <= -EG_MINOR_COUNT_DIFF) out[BLACK] += EG_MINOR_COUNT_BONUS;
    }
    int q = only_queen_side();
    if (q != EMPTY) out[q] += EG_ONLY_QUEEN;
}

void trade_down(int out[2]) {
    if (pos.piece_material[WHITE] == pos.piece_material[BLACK]) return;
    int a = pos.piece_material[WHITE] > pos.piece_material[BLACK] ? WHITE : BLACK;
    int b = 1 - a;
    if (pos.piece_material[b] < root_piece_material[b])
        out[a] += (root_piece_material[b] - pos.piece_material[b]) / TRADE_DOWN_UNIT;
    if (pos.pawn_material[a] < root_pawn_material[a]) out[b] += TRADED_PAWNS_BONUS;
}
