#include "eval/evaluate.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/cache.h"
#include "eval/count.h"
#include "eval/endgame.h"
#include "eval/king.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "eval/trace.h"

PER_THREAD int lazy_eval_allowed;
PER_THREAD int root_pawn_material[2];
PER_THREAD int root_piece_material[2];

namespace {

// One colour's value as it was stored, read alone. Such values are stored one colour at a time
// (by the term functions, and by the move just made for the material); one wide load of both
// would wait for those stores to retire instead of taking the values from them.
inline int stored(const int& v) { return *static_cast<const volatile int*>(&v); }

inline int material_of(int c) { return stored(pos.piece_material[c]) + stored(pos.pawn_material[c]); }

// One evaluation. The search's (TRACED false) keeps its sums in locals; the report's also takes
// them apart into the trace, and reads and writes no cache. HW: the piece terms and king safety
// of the copies for the population-count instruction.
// The terms of a phase out of line: most evaluations end at the lazy or cached answer, which
// then save no registers for the terms.
#define TERMS_NOINLINE [[gnu::noinline]]

template <bool TRACED, bool HW>
class Evaluation {
public:
    // The search passes null: trace_ is dereferenced only in code compiled for TRACED.
    explicit Evaluation(EvalTrace* trace) : trace_(trace) {}

    int run(int alpha, int beta) {
        material_ = material_of(WHITE) + material_of(BLACK);
        if constexpr (TRACED) trace_->material = material_;
        if (material_ > MG_LIMIT) return middlegame(alpha, beta);
        if (material_ >= EG_LIMIT) return blend(alpha, beta);
        return endgame();
    }

private:
    // Running scores per colour: [ACC_FULL] is the score of a middlegame or endgame evaluation
    // and the blend result; [ACC_MG] and [ACC_EG] are the two halves of a blended evaluation.
    // Not cleared here: each phase's terms start the sums they use (start_scores), and a lazy or
    // cached answer needs none.
    int score_[3][2];
    EvalTrace* trace_;
    int material_ = 0;  // both colours' pawns and pieces: the phase

    // Score and trace part move together, so a term that changed score_ directly would be missing
    // from the report.
    void credit(int acc, int c, int group, int v) {
        score_[acc][c] += v;
        if constexpr (TRACED) trace_->part[acc][group][c] += v;
    }

    void credit_both(int acc, int group, const int d[2]) {
        credit(acc, WHITE, group, d[WHITE]);
        credit(acc, BLACK, group, d[BLACK]);
    }

    // Runs a whole-board term that adds to a pair of per-colour values.
    template <typename Term>
    void apply(int acc, int group, Term term) {
        // The terms add to what they find, so the pair has to start at zero.
        int d[2] = {0, 0};
        term(d);
        credit(acc, WHITE, group, stored(d[WHITE]));
        credit(acc, BLACK, group, stored(d[BLACK]));
    }

    // A blend calls this for both halves, so each holds the full material and the weighting keeps
    // it in the result.
    void start_scores(int acc) {
        score_[acc][WHITE] = score_[acc][BLACK] = 0;
        credit(acc, WHITE, GROUP_MATERIAL, material_of(WHITE));
        credit(acc, BLACK, GROUP_MATERIAL, material_of(BLACK));
    }

    // Material alone lies so far outside the window that the rest cannot bring it back.
    bool lazy_result(int alpha, int beta, int margin, int& result) {
        // The report needs the real terms, so it never stops here.
        if (TRACED || !lazy_eval_allowed) return false;
        int m = material_of(pos.side) - material_of(1 - pos.side);
        // With a margin of 300 and beta 20, a lead of 350 leaves 50 and returns beta. The answer
        // is a bound, not a score, and the callers return it without storing it.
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

    bool cached_result(int& result) {
        if (TRACED) return false;
        const EvalCacheEntry* slot = eval_cache_slot(pos.hash);
        // Different positions can share a slot, so the full key must match before the score is
        // used.
        if (slot == nullptr || slot->key != pos.hash) return false;
        result = slot->score;
        return true;
    }

    // Callers pass null for the sums their phase flags switch off. The endgame passes null maps as
    // well, because it has no king safety term.
    template <bool MG, bool EG>
    static void pieces(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps) {
        if constexpr (HW) piece_terms_popcnt<MG, EG>(pawns, mg, eg, maps);
        else piece_terms<MG, EG>(pawns, mg, eg, maps);
    }

    // Reads the maps that pieces fills, so it has to run after it.
    static void king_danger(int d[2], const AttackMaps& maps) {
        if constexpr (HW) king_safety_popcnt(d, maps);
        else king_safety(d, maps);
    }

    void credit_pieces_mg(int acc, const PawnEntry& pawns, const PieceSums& p) {
        for (int c : {WHITE, BLACK}) {
            credit(acc, c, GROUP_PST, pawns.pst[c] + stored(p.pst[c]));
            credit(acc, c, GROUP_PAWNS, pawns.mg[c]);
            credit(acc, c, GROUP_PIECES, stored(p.pieces[c]));
            credit(acc, c, GROUP_KING, stored(p.king[c]));
        }
    }

    void credit_pieces_eg(int acc, const PawnEntry& pawns, const PieceSums& p) {
        for (int c : {WHITE, BLACK}) {
            credit(acc, c, GROUP_PST, pawns.pst[c] + stored(p.pst[c]));
            int structure = pawns.eg[c];
            // Passed pawns are valued afresh because this part depends on kings, pieces and the
            // side to move, which the pawn key does not cover. The loop empties its own copy of
            // the set, leaving the table entry intact.
            for (Bitboard b = pawns.passed[c]; b;) structure += passed_pawn_eg(pop_first_square(b));
            credit(acc, c, GROUP_PAWNS, structure);
            credit(acc, c, GROUP_PIECES, stored(p.pieces[c]));
        }
    }

    // Trade-down bonus, side-to-move view with tempo, and the cache store.
    int common_tail() {
        apply(ACC_FULL, GROUP_TEMPO, trade_down);
        int us = pos.side, them = 1 - us;
        // The tempo enters the result below without passing through score_, so the trace has to be
        // told separately.
        if constexpr (TRACED) trace_->part[ACC_FULL][GROUP_TEMPO][us] += TEMPO_BONUS;
        int result = score_[ACC_FULL][us] + TEMPO_BONUS - score_[ACC_FULL][them];
        if constexpr (!TRACED) {
            // Without a slot the score is simply returned; otherwise it replaces whatever the slot
            // held.
            if (EvalCacheEntry* slot = eval_cache_slot(pos.hash)) {
                slot->key = pos.hash;
                slot->score = result;
            }
        }
        return result;
    }

    int middlegame(int alpha, int beta) {
        int result;
        if (lazy_result(alpha, beta, LAZY_MARGIN_MG, result)) return result;
        if (cached_result(result)) return result;
        return middlegame_terms();
    }

    TERMS_NOINLINE int middlegame_terms() {
        start_scores(ACC_FULL);
        const PawnEntry& pawns = probe_pawns();
        PieceSums mg;
        AttackMaps maps;
        pieces<true, false>(pawns, &mg, nullptr, &maps);
        credit_pieces_mg(ACC_FULL, pawns, mg);
        apply(ACC_FULL, GROUP_PAWNS, blocked_center_pawns);
        apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 0); });
        apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
        apply(ACC_FULL, GROUP_MATERIAL, material_balance_mg);
        apply(ACC_FULL, GROUP_KING, [&maps](int d[2]) { king_danger(d, maps); });
        return common_tail();
    }

    int blend(int alpha, int beta) {
        int result;
        if (lazy_result(alpha, beta, LAZY_MARGIN_BLEND, result)) return result;
        if (cached_result(result)) return result;
        return blend_terms();
    }

    TERMS_NOINLINE int blend_terms() {
        start_scores(ACC_MG);
        start_scores(ACC_EG);
        const PawnEntry& pawns = probe_pawns();
        PieceSums mg, eg;
        AttackMaps maps;
        pieces<true, true>(pawns, &mg, &eg, &maps);
        credit_pieces_mg(ACC_MG, pawns, mg);
        credit_pieces_eg(ACC_EG, pawns, eg);
        apply(ACC_MG, GROUP_PAWNS, blocked_center_pawns);
        apply(ACC_MG, GROUP_MATERIAL, material_balance_mg);
        apply(ACC_MG, GROUP_KING, [&maps](int d[2]) { king_danger(d, maps); });
        apply(ACC_EG, GROUP_PIECES, bad_bishops);
        apply(ACC_EG, GROUP_MATERIAL, material_balance_eg);

        // The endgame half weighs more as material leaves the board; truncation toward zero.
        int eg_weight = MG_LIMIT - material_, mg_weight = material_ - EG_LIMIT;
        for (int c : {WHITE, BLACK})
            score_[ACC_FULL][c] = (score_[ACC_EG][c] * eg_weight + score_[ACC_MG][c] * mg_weight) / BLEND_RANGE;
        if constexpr (TRACED) {
            trace_->blended[WHITE] = score_[ACC_FULL][WHITE];
            trace_->blended[BLACK] = score_[ACC_FULL][BLACK];
        }

        apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 0); });
        apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
        return common_tail();
    }

    int endgame() {
        if (material_draw()) {
            if constexpr (TRACED) trace_->exit = EXIT_MATERIAL_DRAW;
            return 0;
        }
        int result;
        if (cached_result(result)) return result;
        return endgame_terms();
    }

    TERMS_NOINLINE int endgame_terms() {
        start_scores(ACC_FULL);
        const PawnEntry& pawns = probe_pawns();
        PieceSums eg;
        pieces<false, true>(pawns, nullptr, &eg, nullptr);
        credit_pieces_eg(ACC_FULL, pawns, eg);

        if (int divisor = bishop_ending_divisor()) {
            int pawn_count = pos.piece_count[WHITE][PAWN] + pos.piece_count[BLACK][PAWN];
            int d = score_[ACC_FULL][pos.side] - score_[ACC_FULL][1 - pos.side];
            if constexpr (TRACED) {
                trace_->exit = EXIT_BISHOP_ENDING;
                trace_->bishop_divisor = divisor;
                trace_->pawns = pawn_count;
            }
            return d * pawn_count / divisor;
        }

        apply(ACC_FULL, GROUP_PIECES, bad_bishops);
        apply(ACC_FULL, GROUP_MATERIAL, [](int d[2]) { pair_terms(d, 1); });
        apply(ACC_FULL, GROUP_ENDGAME, pawn_count_penalties);
        apply(ACC_FULL, GROUP_PIECES, trapped_bishops);
        apply(ACC_FULL, GROUP_MATERIAL, material_balance_eg);

        int rook_rule = rook_ending_rule();
        if (rook_rule == ROOK_ENDING_DRAW) {
            if constexpr (TRACED) trace_->exit = EXIT_ROOK_DRAW;
            return 0;
        }
        if (rook_rule == ROOK_ENDING_SCALE) {
            int d[2];
            for (int c : {WHITE, BLACK}) d[c] = score_[ACC_FULL][c] / ROOK_ENDING_DIVISOR - score_[ACC_FULL][c];
            credit_both(ACC_FULL, GROUP_ENDGAME, d);
        }
        return common_tail();
    }
};

}  // namespace

int evaluate(int alpha, int beta) {
    // The population-count copies may run only where the processor has the instruction, so the
    // flag is tested before choosing them.
    if (popcnt_copy_usable) return Evaluation<false, true>(nullptr).run(alpha, beta);
    return Evaluation<false, false>(nullptr).run(alpha, beta);
}

int evaluate_traced(EvalTrace& t) {
    t = EvalTrace{};
    t.result = Evaluation<true, false>(&t).run(-MATE, MATE);
    t.phase = t.material > MG_LIMIT ? PHASE_MIDDLEGAME : (t.material >= EG_LIMIT ? PHASE_BLEND : PHASE_ENDGAME);
    return t.result;
}
