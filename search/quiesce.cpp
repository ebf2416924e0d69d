#include "search/quiesce.h"

#include "board/attack.h"
#include "board/config.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/bitbases.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/timecontrol.h"

namespace {

// Above this much material a capture must be able to lift the score near alpha.
constexpr int QUIESCE_PRUNE_MATERIAL = EG_LIMIT;
constexpr int QUIESCE_PRUNE_MARGIN = 200;

}  // namespace

int quiesce_margin(int alpha, int eval) {
    return total_material > QUIESCE_PRUNE_MATERIAL ? alpha - QUIESCE_PRUNE_MARGIN - eval : 0;
}

int quiesce_skips(const Move& move, int margin) {
    // Promotions always stay.
    if (is_promotion(move.type)) return 0;
    const int victim = pos.piece[move.to];
    const int gain = victim == EMPTY ? 0 : piece_value[victim];
    return move.score == QSCORE_BAD_CAPTURE || margin >= gain;
}

int quiesce(int alpha, int beta) { return quiesce_knowing_check(alpha, beta, in_check(pos.side)); }

int quiesce_knowing_check(int alpha, int beta, int check) {
    // 1. Node count and polling.
    if (count_node_and_poll_due()) check_time(alpha);
    // 2. Stop request.
    if (stop_flag) return 0;
    // 3. Repetition.
    if (repetitions(1)) return 0;
    // 4. Bitbases.
    if (bitbases_loaded && men_on_board() <= settings.egbb_men) {
        int score;
        if (probe_bitbases(&score)) return bitbase_score_from_root(score);
    }
    // 5. Too deep to look at moves.
    if (pos.ply > search_ply_limit) return evaluate(alpha, beta);
    // 6. Empty line from this node.
    pv_length[pos.ply] = pos.ply;
    // 7.-9. In check every move is searched without stand-pat; otherwise captures after it.
    Move list[MAX_MOVES];
    int count;
    int margin = 0;
    // 10. The previous main line first: top is its index in the list, -1 for none.
    int top = -1;
    // In check most moves leave the king attacked; they are passed over without being made.
    const Bitboard evasions = check ? evasion_targets(pos.king_square[pos.side], pos.side) : ~Bitboard{0};
    if (check) {
        count = generate_in_check(list, evasions, true, NO_MOVE, &top);
    } else {
        const int eval = evaluate(alpha, beta);
        if (eval >= beta) return beta;
        if (eval > alpha) alpha = eval;
        total_material = material_sum();
        margin = quiesce_margin(alpha, eval);
        count = generate_captures(list);
        if (follow_pv) top = sort_pv(count, list);
    }
    // 11. The moves.
    int legal = 0;
    MovePicker picker;
    for (int i = 0; i < count; i++) {
        picker.pick(list, i, count, top);
        const Move& move = list[i];
        // 11.1 Captures that cannot lift the score to alpha. Once a bad capture comes up, every
        // move left is one (nothing in a captures list scores lower), so all are skipped.
        if (!check && move.score == QSCORE_BAD_CAPTURE) break;
        if (!check && quiesce_skips(move, margin)) continue;
        // 11.2 Illegal moves are skipped.
        if (check && !may_evade(move, evasions)) continue;
        if (!make_move_knowing_check(move.from, move.to, move.type, move.score, check)) continue;
        // The child evaluates first: its cache slot is asked for now.
        prefetch_eval_cache_slot(pos.hash);
        // 11.3 Search the move.
        legal++;
        const int score = -quiesce(-beta, -alpha);
        take_back();
        // 11.4-11.6
        if (stop_flag) return 0;
        if (score >= beta) return beta;
        if (score > alpha) {
            alpha = score;
            update_pv(move);
        }
    }
    // 12. Mated, or the best of stand-pat and the moves.
    if (check && legal == 0) return pos.ply - MATE;
    return alpha;
}
