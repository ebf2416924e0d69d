#include "eval/evaluate.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/cache.h"
#include "eval/endgame.h"
#include "eval/king.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "eval/trace.h"

int total_material;
int lazy_eval_allowed;
int root_pawn_material[2];
int root_piece_material[2];

namespace {

// Running scores per colour: [ACC_FULL] is the score of a middlegame or endgame evaluation and
// the blend result; [ACC_MG] and [ACC_EG] are the two halves of a blended evaluation.
int score[3][2];

// Set only while the report takes an evaluation apart.
EvalTrace* trace = nullptr;

inline void credit(int acc, int c, int group, int v) {
    score[acc][c] += v;
    if (trace) trace->part[acc][group][c] += v;
}

inline void credit_both(int acc, int group, const int d[2]) {
    credit(acc, WHITE, group, d[WHITE]);
    credit(acc, BLACK, group, d[BLACK]);
}

// Runs a whole-board term that adds to a pair of per-colour values.
template <typename Term>
inline void apply(int acc, int group, Term term) {
    int d[2] = {0, 0};
    term(d);
    credit_both(acc, group, d);
}

inline int material_of(int c) { return pos.piece_material[c] + pos.pawn_material[c]; }

inline void start_scores(int acc) {
    score[acc][WHITE] = score[acc][BLACK] = 0;
    credit(acc, WHITE, GROUP_MATERIAL, material_of(WHITE));
    credit(acc, BLACK, GROUP_MATERIAL, material_of(BLACK));
}

// Material alone lies so far outside the window that the rest cannot bring it back.
inline bool lazy_result(int alpha, int beta, int margin, int& result) {
    if (!lazy_eval_allowed || trace) return false;
    int m = material_of(pos.side) - material_of(1 - pos.side);
    if (m - margin > beta) {
        result = beta;
        return true;
    }
    if (m + margin < alpha) {
        result = alpha;
        return true;
    }
    return false;
}

inline bool cached_result(int& result) {
    if (trace) return false;
    const EvalCacheEntry* slot = eval_cache_slot(pos.hash);
    if (slot == nullptr || slot->key != pos.hash) return false;
    result = slot->score;
    return true;
}

// The pieces of one colour and type in increasing square order.
template <typename Visit>
inline void each_piece(int c, int type, Visit visit) {
    for (Bitboard b = pos.piece_bb[c][type]; b;) visit(pop_first_square(b));
}

// Each piece of colour c and this type: its piece-square value and its own term, in the
// middlegame or the endgame half. Forced inline so that type and term are constants.
template <bool MG>
[[gnu::always_inline]] inline void piece_terms(int acc, int c, int type, int (*term)(int)) {
    each_piece(c, type, [&](int s) {
        credit(acc, c, GROUP_PST, MG ? pst_mg(type, c, s) : pst_eg(type, c, s));
        credit(acc, c, GROUP_PIECES, term(s));
    });
}

void piece_loop_mg(int acc, const PawnEntry& pawns) {
    for (int c : {WHITE, BLACK}) {
        credit(acc, c, GROUP_PST, pawns.pst[c]);
        credit(acc, c, GROUP_PAWNS, pawns.mg[c]);
        piece_terms<true>(acc, c, KNIGHT, knight_mg);
        piece_terms<true>(acc, c, BISHOP, bishop_mg);
        piece_terms<true>(acc, c, ROOK, rook_mg);
        piece_terms<true>(acc, c, QUEEN, queen_mg);
        each_piece(c, KING, [&](int s) {
            credit(acc, c, GROUP_PST, pst_mg(KING, c, s));
            credit(acc, c, GROUP_KING, king_corner_bonus(s) + scaled_shelter(c, pawns.shelter[c][s & 7]));
        });
    }
}

void piece_loop_eg(int acc, const PawnEntry& pawns) {
    for (int c : {WHITE, BLACK}) {
        credit(acc, c, GROUP_PST, pawns.pst[c]);
        int structure = pawns.eg[c];
        for (Bitboard b = pawns.passed[c]; b;) structure += passed_pawn_eg(pop_first_square(b));
        credit(acc, c, GROUP_PAWNS, structure);
        piece_terms<false>(acc, c, KNIGHT, knight_eg);
        piece_terms<false>(acc, c, BISHOP, bishop_eg);
        piece_terms<false>(acc, c, ROOK, rook_eg);
        piece_terms<false>(acc, c, QUEEN, queen_eg);
        each_piece(c, KING, [&](int s) { credit(acc, c, GROUP_PST, pst_eg(KING, c, s)); });
    }
}

// Trade-down bonus, side-to-move view with tempo, and the cache store.
int common_tail() {
    apply(ACC_FULL, GROUP_TEMPO, trade_down);
    int us = pos.side, them = 1 - us;
    if (trace) trace->part[ACC_FULL][GROUP_TEMPO][us] += TEMPO_BONUS;
    int result = score[ACC_FULL][us] + TEMPO_BONUS - score[ACC_FULL][them];
    if (!trace) {
        if (EvalCacheEntry* slot = eval_cache_slot(pos.hash)) {
            slot->key = pos.hash;
            slot->score = result;
        }
    }
    return result;
}

int evaluate_middlegame(int alpha, int beta) {
    int result;
    if (lazy_result(alpha, beta, LAZY_MARGIN_MG, result)) return result;
    if (cached_result(result)) return result;

    start_scores(ACC_FULL);
    piece_loop_mg(ACC_FULL, probe_pawns());
    apply(ACC_FULL, GROUP_PAWNS, blocked_center_pawns);
    apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 0); });
    apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
    apply(ACC_FULL, GROUP_MATERIAL, material_balance_mg);
    apply(ACC_FULL, GROUP_KING, king_safety);
    return common_tail();
}

int evaluate_blend(int alpha, int beta) {
    int result;
    if (lazy_result(alpha, beta, LAZY_MARGIN_BLEND, result)) return result;
    if (cached_result(result)) return result;

    start_scores(ACC_MG);
    start_scores(ACC_EG);
    const PawnEntry& pawns = probe_pawns();
    piece_loop_mg(ACC_MG, pawns);
    piece_loop_eg(ACC_EG, pawns);
    apply(ACC_MG, GROUP_PAWNS, blocked_center_pawns);
    apply(ACC_MG, GROUP_MATERIAL, material_balance_mg);
    apply(ACC_MG, GROUP_KING, king_safety);
    apply(ACC_EG, GROUP_PIECES, bad_bishops);
    apply(ACC_EG, GROUP_MATERIAL, material_balance_eg);

    // The endgame half weighs more as material leaves the board; truncation toward zero.
    int eg_weight = MG_LIMIT - total_material, mg_weight = total_material - EG_LIMIT;
    for (int c : {WHITE, BLACK})
        score[ACC_FULL][c] = (score[ACC_EG][c] * eg_weight + score[ACC_MG][c] * mg_weight) / BLEND_RANGE;
    if (trace) {
        trace->blended[WHITE] = score[ACC_FULL][WHITE];
        trace->blended[BLACK] = score[ACC_FULL][BLACK];
    }

    apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 0); });
    apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
    return common_tail();
}

int evaluate_endgame() {
    if (material_draw()) {
        if (trace) trace->exit = EXIT_MATERIAL_DRAW;
        return 0;
    }
    int result;
    if (cached_result(result)) return result;

    start_scores(ACC_FULL);
    piece_loop_eg(ACC_FULL, probe_pawns());

    if (int divisor = bishop_ending_divisor()) {
        int pawns = pos.piece_count[WHITE][PAWN] + pos.piece_count[BLACK][PAWN];
        int d = score[ACC_FULL][pos.side] - score[ACC_FULL][1 - pos.side];
        if (trace) {
            trace->exit = EXIT_BISHOP_ENDING;
            trace->bishop_divisor = divisor;
            trace->pawns = pawns;
        }
        return d * pawns / divisor;
    }

    apply(ACC_FULL, GROUP_PIECES, bad_bishops);
    apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 1); });
    apply(ACC_FULL, GROUP_ENDGAME, pawn_count_penalties);
    apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
    apply(ACC_FULL, GROUP_MATERIAL, material_balance_eg);

    int rook_rule = rook_ending_rule();
    if (rook_rule == ROOK_ENDING_DRAW) {
        if (trace) trace->exit = EXIT_ROOK_DRAW;
        return 0;
    }
    if (rook_rule == ROOK_ENDING_SCALE) {
        int d[2];
        for (int c : {WHITE, BLACK}) d[c] = score[ACC_FULL][c] / ROOK_ENDING_DIVISOR - score[ACC_FULL][c];
        credit_both(ACC_FULL, GROUP_ENDGAME, d);
    }
    return common_tail();
}

int evaluate_position(int alpha, int beta) {
    total_material = pos.pawn_material[WHITE] + pos.pawn_material[BLACK] + pos.piece_material[WHITE] +
                     pos.piece_material[BLACK];
    if (total_material > MG_LIMIT) return evaluate_middlegame(alpha, beta);
    if (total_material >= EG_LIMIT) return evaluate_blend(alpha, beta);
    return evaluate_endgame();
}

}  // namespace

int evaluate(int alpha, int beta) { return evaluate_position(alpha, beta); }

int evaluate_traced(EvalTrace& t) {
    t = EvalTrace{};
    trace = &t;
    t.result = evaluate_position(-MATE, MATE);
    trace = nullptr;
    t.phase = total_material > MG_LIMIT ? PHASE_MIDDLEGAME : (total_material >= EG_LIMIT ? PHASE_BLEND : PHASE_ENDGAME);
    return t.result;
}
