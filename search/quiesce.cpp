#include "search/quiesce.h"

#include "board/attack.h"
#include "board/config.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/bitbases.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "search/level.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/timecontrol.h"

namespace {

// Above this much material a capture must be able to lift the score near alpha.
constexpr int QUIESCE_PRUNE_MATERIAL = EG_LIMIT;
constexpr int QUIESCE_PRUNE_MARGIN = 200;

}  // namespace

int quiesce_margin(int alpha, int eval, int material) {
    return material > QUIESCE_PRUNE_MATERIAL ? alpha - QUIESCE_PRUNE_MARGIN - eval : 0;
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
    // Node count: every so many nodes the clock and the input are looked at.
    if (count_node_and_poll_due()) check_time(alpha);
    if (pos.ply > sel_depth) sel_depth = pos.ply;
    // Stop: the scores of a stopped search mean nothing; the caller throws this 0 away.
    if (stop_flag) return 0;
    // Repetition: a draw.
    if (repetitions(1)) return 0;
    // Bitbases: the library's win, draw or loss ends the search of this ending.
    if (bitbases_loaded && !bitbases_withheld && men_on_board() <= settings.egbb_men) {
        int score;
        if (probe_bitbases_in_search(&score, beta - alpha > 1)) return bitbase_score_from_root(score);
    }
    // Ply limit: too deep to look at moves, the evaluation answers.
    if (pos.ply > search_ply_limit) return evaluate(alpha, beta);
    // The main line from this node starts empty.
    pv_length[pos.ply] = pos.ply;
    // Stand-pat: out of check the side to move may stay with the evaluation, so only captures
    // and promotions that may beat it are searched. In check every answer is searched instead.
    Move list[MAX_MOVES];
    int count;
    int margin = 0;
    // Ordering: the previous main line first; top is its index in the list, -1 for none.
    int top = -1;
    // In check most moves leave the king attacked; they are passed over without being made.
    const Bitboard evasions = check ? evasion_targets(pos.king_square[pos.side], pos.side) : ~Bitboard{0};
    if (check) {
        count = generate_in_check(list, evasions, true, NO_MOVE, &top);
    } else {
        const int eval = evaluate(alpha, beta);
        if (eval >= beta) return beta;
        if (eval > alpha) alpha = eval;
        margin = quiesce_margin(alpha, eval, material_sum());
        count = generate_captures(list);
        if (follow_pv) top = sort_pv(count, list);
    }
    // Moves.
    int legal = 0;
    MovePicker picker;
    for (int i = 0; i < count; i++) {
        picker.pick(list, i, count, top);
        const Move& move = list[i];
        // Delta pruning: captures that cannot lift the score to alpha. Once a bad capture comes
        // up, every move left is one (nothing in a captures list scores lower), so all are skipped.
        if (!check && move.score == QSCORE_BAD_CAPTURE) break;
        if (!check && quiesce_skips(move, margin)) continue;
        // Illegal moves are skipped.
        if (check && !may_evade(move, evasions)) continue;
        if (!make_move_knowing_check(move.from, move.to, move.type, move.score, check)) continue;
        // The child evaluates first: its cache slot is asked for now.
        prefetch_eval_cache_slot(pos.hash);
        // Search the move.
        legal++;
        const int score = -quiesce(-beta, -alpha);
        take_back();
        // A stop throws the score away; reaching beta returns; raising alpha extends the main line.
        if (stop_flag) return 0;
        if (score >= beta) return beta;
        if (score > alpha) {
            alpha = score;
            update_pv(move);
        }
    }
    // Mated, or the best of stand-pat and the moves.
    if (check && legal == 0) return pos.ply - MATE;
    return alpha;
}
