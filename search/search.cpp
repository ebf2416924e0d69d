#include "search/search.h"

#include <cassert>

#include "board/attack.h"
#include "board/config.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "book/bitbases.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/level.h"
#include "search/mate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

PER_THREAD int search_ply_limit = DEEPEST_PLY;
PER_THREAD int null_depth;
PER_THREAD RootMoveFilter root_move_allowed = nullptr;
PER_THREAD int sel_depth;
void (*root_move_observer)(const Move& move, int number) = nullptr;

namespace {

// Null move: R plies of reduction, more with full material and at greater depth.
constexpr int NULL_BASE_R = 3;
constexpr int NULL_FULL_MATERIAL = MG_LIMIT + 1;  // middlegame material
constexpr int NULL_DEPTH_STEPS[] = {24, 44, 64};
// The side to move needs piece material above this (at least one piece besides pawns).
constexpr int NULL_MIN_PIECES = piece_value[KNIGHT] - 1;
// Verification of a null-move cutoff in positions with little piece material.
constexpr int VERIFY_MIN_DEPTH = 16;
constexpr int VERIFY_MAX_PIECES = 1600;
constexpr int VERIFY_REDUCTION = 8;

// One ply left: a static return when the evaluation clears beta by this much.
constexpr int ONE_PLY_MARGIN = 150;
// Static margins of futility by depth / 4 (depth 4-7, 8-11, 12-15).
constexpr int FUTILITY_MARGIN[] = {0, 125, 150, 175};
constexpr int FUTILITY_MAX_DEPTH = 15;

// Internal iterative deepening in PV nodes without a hash move.
constexpr int IID_MIN_DEPTH = 15;
constexpr int IID_REDUCTION = 8;

// Late-move pruning and reductions.
constexpr int LMP_MIN_MOVES = 20;
constexpr int LMP_MAX_DEPTH = 7;
constexpr int LMR_MIN_MOVES = 3;
constexpr int LMR_MIN_DEPTH = 7;
constexpr int LMR_HISTORY_PERCENT = 66;
constexpr int LMR_DEEP_MIN_MOVES = 8;
constexpr int LMR_DEEP_MIN_DEPTH = 11;
constexpr int LMR_DEEP_HISTORY_PERCENT = 33;
constexpr int LMR_DEEP_MIN_MATERIAL = MG_LIMIT;  // more: middlegame material
constexpr int LMR_REDUCTION = 8;
constexpr int LMR_DEEP_REDUCTION = 12;

// Extensions in quarter plies, indexed by pv_node: [0] null-window node, [1] PV node.
constexpr int ENDGAME_MATERIAL = EG_LIMIT - 1;  // at most: the endgame phase
constexpr int RECAPTURE_MAX_GAIN = 50;
constexpr int EXT_FORCING[2] = {2, 4};       // check, mate threat, recapture
constexpr int EXT_PAWN_SEVENTH[2] = {2, 4};
constexpr int EXT_PAWN_SIXTH[2] = {1, 2};
constexpr int EXT_MINOR_TO_PAWNS[2] = {2, 4};  // capture leaving only kings and pawns
constexpr int EXT_ROOK_TO_PAWNS[2] = {3, 6};
constexpr int EXT_QUEEN_TO_PAWNS[2] = {4, 8};

// Past this many half-moves without capture or pawn move the game is drawn.
constexpr int FIFTY_MOVE_LIMIT = 99;

// Bitbase probes beyond two thirds of the way to the horizon: only for small endings when the
// library keeps them loaded, or everywhere with load type 3.
constexpr int EGBB_SMALL_ENDING_MEN = 4;
constexpr int EGBB_LOAD_EVERYWHERE = 3;

}  // namespace

int men_on_board() {
    int men = 2;
    for (int c = 0; c < 2; c++)
        for (int t = PAWN; t <= QUEEN; t++) men += pos.piece_count[c][t];
    return men;
}

int bitbase_score_from_root(int score) {
    // A win or loss that the fifty-move rule draws is no distance from anything.
    if (score > EGBB_RULE_DRAWN_TOP) return score - pos.ply;
    if (score < -EGBB_RULE_DRAWN_TOP) return score + pos.ply;
    return score;
}

namespace {

// The extension rule on the facts of a move: its record (`now`), the record before it (nullptr
// when none), the piece that stands on its target afterwards, the side to move then, and the
// material afterwards (total and each colour's pieces). Inlined: the callers' constants settle
// much of it.
[[gnu::always_inline]] inline int extension_of(const HistoryRecord& now, const HistoryRecord* before,
                                               int piece_on_target, int side_to_move, int material,
                                               const int piece_material[2], int gives_check, int mate_threat,
                                               int pv_node) {
    bool recapture = false;
    if (now.captured != EMPTY && before) {
        recapture = before->captured != EMPTY && before->move.to == now.move.to &&
                    piece_value[now.captured] - piece_value[before->captured] <= RECAPTURE_MAX_GAIN;
    }
    int ext = 0;
    if (gives_check || mate_threat || recapture) {
        ext = EXT_FORCING[pv_node];
    } else if (material <= ENDGAME_MATERIAL && piece_on_target == PAWN) {
        // The mover is the side no longer to move; rows count from rank 8.
        const int row = row_of(now.move.to);
        const int seventh = side_to_move == BLACK ? 1 : 6;
        const int sixth = side_to_move == BLACK ? 2 : 5;
        if (row == seventh) ext = EXT_PAWN_SEVENTH[pv_node];
        else if (row == sixth) ext = EXT_PAWN_SIXTH[pv_node];
    }
    if (material <= ENDGAME_MATERIAL && now.captured != EMPTY && piece_material[WHITE] == 0 &&
        piece_material[BLACK] == 0) {
        // Trading into a pawn ending decides the game: look further.
        if (now.captured == KNIGHT || now.captured == BISHOP) ext = EXT_MINOR_TO_PAWNS[pv_node];
        else if (now.captured == ROOK) ext = EXT_ROOK_TO_PAWNS[pv_node];
        else if (now.captured == QUEEN) ext = EXT_QUEEN_TO_PAWNS[pv_node];
    }
    return ext;
}

// The extension move_extension would give an ordinary move (no castling, en passant or
// promotion) of a null-window node once it is made, worked out before making it.
int extension_before_making(const Move& move) {
    HistoryRecord now{};
    now.move = move;
    now.captured = pos.piece[move.to];
    const HistoryRecord* before = pos.hply >= 1 ? &pos.history[pos.hply - 1] : nullptr;
    int material = material_sum();
    int pieces[2] = {pos.piece_material[BLACK], pos.piece_material[WHITE]};
    if (now.captured != EMPTY) {
        material -= piece_value[now.captured];
        if (now.captured != PAWN) pieces[1 - pos.side] -= piece_value[now.captured];
    }
    return extension_of(now, before, pos.piece[move.from], 1 - pos.side, material, pieces,
                        move_gives_check(move.from, move.to), 0, 0);
}

}  // namespace

int move_extension(int gives_check, int mate_threat, int pv_node, int material) {
    const HistoryRecord* before = pos.hply >= 2 ? &pos.history[pos.hply - 2] : nullptr;
    const HistoryRecord& now = pos.history[pos.hply - 1];
    return extension_of(now, before, pos.piece[now.move.to], pos.side, material, pos.piece_material,
                        gives_check, mate_threat, pv_node);
}

int bitbase_probe_due(int depth) {
    const int men = men_on_board();
    if (men > settings.egbb_men) return 0;
    const int x = (2 * (depth / ONE_PLY + pos.ply)) / 3;
    if (pos.ply < x) {
        if (pos.hply < 1) return 0;
        const HistoryRecord& last = pos.history[pos.hply - 1];
        return last.captured != EMPTY || pos.piece[last.move.to] == PAWN;
    }
    if (pos.ply == x) return 1;
    return (men <= EGBB_SMALL_ENDING_MEN && settings.egbb_load_type > 0) ||
           settings.egbb_load_type == EGBB_LOAD_EVERYWHERE;
}

int null_move_reduction(int depth, int material) {
    int r = NULL_BASE_R + (material >= NULL_FULL_MATERIAL);
    for (int step : NULL_DEPTH_STEPS) r += depth > step;
    return r;
}

int material_sum() {
    return pos.pawn_material[WHITE] + pos.pawn_material[BLACK] + pos.piece_material[WHITE] +
           pos.piece_material[BLACK];
}

namespace {
int search_knowing_check(int alpha, int beta, int depth, int null_ok, int check);
}

int search(int alpha, int beta, int depth, int null_ok) {
    return search_knowing_check(alpha, beta, depth, null_ok, in_check(pos.side));
}

namespace {

// search with check = in_check(pos.side), which the parent has worked out for its extension.
int search_knowing_check(int alpha, int beta, int depth, int null_ok, int check) {
    const int ply = pos.ply;

    // Horizon: below one ply, or past the ply limit, quiescence settles the captures.
    if (depth < ONE_PLY || ply > search_ply_limit) return quiesce_knowing_check(alpha, beta, check);
    // Node count: every so many nodes the clock and the input are looked at.
    if (count_node_and_poll_due()) check_time(alpha);
    if (ply > sel_depth) sel_depth = ply;
    // Stop: the scores of a stopped search mean nothing; the caller throws this 0 away.
    if (stop_flag) return 0;
    // Mate-distance pruning: no line from here beats a mate already nearer the root. A repetition
    // is a draw. Below the root only, which must come back with a move.
    if (ply > 0) {
        if (alpha < ply - MATE) alpha = ply - MATE;
        if (beta > MATE - ply) beta = MATE - ply;
        if (alpha >= beta) return alpha;
        if (repetitions(1)) return 0;
    }
    // A root move into an ending the library knows under the fifty-move rule: its answer at once,
    // so that the root takes the fastest mate among the moves that still win within the rule;
    // before the table, whose scores may come from another count of plies.
    if (ply == 1 && bitbases_loaded && !bitbases_withheld && men_on_board() <= settings.egbb_men && bitbase_fifty_known()) {
        int score;
        if (probe_bitbases(&score)) {
            pv_length[ply] = ply;  // the root's line ends with its move
            return bitbase_score_from_root(score);
        }
    }
    // PV node: an open window, where exact scores count and pruning holds back.
    const int pv_node = beta - alpha > 1;

    // Table probe: the stored bound and move; a stored fail-low may also say a null move is futile.
    int bound;
    Move hash_move;
    const int hash_score = probe_hash(depth + pos.hply, beta, null_depth, &bound, &hash_move, &null_ok);
    // Table cutoff: a stored bound that settles the window returns at once. Never at the root (it
    // needs a move), and an exact score only outside PV nodes, whose main line must be searched.
    if (ply > 0 && hash_score != HASH_MISS) {
        if (bound == HASH_ALPHA && hash_score <= alpha) return alpha;
        if (bound == HASH_BETA && hash_score >= beta) return beta;
        if (bound == HASH_EXACT && !pv_node) return hash_score;
    }
    // Bitbases: the library's win, draw or loss ends the search of this ending.
    if (ply > 0 && bitbases_loaded && !bitbases_withheld && bitbase_probe_due(depth)) {
        int score;
        if (probe_bitbases_in_search(&score, pv_node)) return bitbase_score_from_root(score);
    }
    // Check needs no look here: the parent worked it out for its extension.

    int mate_threat = 0;
    int futile = 0;
    if (ply > 0) {
        // Internal iterative deepening: a PV node without a hash move searches shallower first, so
        // the table holds a move to try first; PV nodes then go straight on to the moves.
        if (pv_node && !check && is_empty_move(hash_move) && depth > IID_MIN_DEPTH) {
            search_knowing_check(alpha, beta, depth - IID_REDUCTION, 1, check);
            int unused_bound;
            probe_hash(depth + pos.hply, beta, null_depth, &unused_bound, &hash_move, &null_ok);
        }
        // Pruning before the moves: not in check (every answer must be seen), not in PV nodes, and
        // not when beta is a mate score, which no static margin can justify.
        if (!check && !pv_node && beta <= PRUNE_SCORE_LIMIT) {
            // Static evaluation, the measure of the pruning below.
            const int eval = evaluate(-MATE, MATE);
            if (depth == ONE_PLY) {
                // Static return: one ply from the horizon, a position clear above beta returns its
                // evaluation less the margin.
                if (null_ok && eval - ONE_PLY_MARGIN >= beta) return eval - ONE_PLY_MARGIN;
            } else if (null_ok && eval >= beta && pos.piece_material[pos.side] > NULL_MIN_PIECES &&
                       pos.hply + 1 < MAX_HISTORY) {
                // Null-move pruning: if passing still leaves the score above beta, a move would too;
                // the pass is searched R plies shallower. With few pieces (zugzwang) a cutoff is
                // verified by a shallower search of this node. A pass that gets mated marks a mate
                // threat, which extends the moves.
                null_depth = depth - ONE_PLY * null_move_reduction(depth, material_sum());
                make_null_move();
                int score = -search(-beta, 1 - beta, null_depth, 0);
                undo_null_move();
                if (stop_flag) return 0;
                if (score >= beta) {
                    // null_depth now holds the last null search begun in that subtree, or ours.
                    if (null_depth > VERIFY_MIN_DEPTH && pos.piece_material[pos.side] < VERIFY_MAX_PIECES)
                        score = search_knowing_check(alpha, beta, null_depth - VERIFY_REDUCTION, 1, check);
                    if (score >= beta) {
                        store_hash(depth + pos.hply, HASH_BETA, beta, NO_MOVE);
                        return score < MATE_BOUND ? score : beta;
                    }
                }
                mate_threat = score < ply - MATE_THREAT_OFFSET;
            }
            // Futility: near the horizon and far below beta, the moves ordering rates low are not
            // searched (in the loop below).
            if (depth <= FUTILITY_MAX_DEPTH && alpha >= -PRUNE_SCORE_LIMIT)
                futile = eval + FUTILITY_MARGIN[depth / ONE_PLY] < beta;
        }
    }

    // Moves: the main line from this node starts empty.
    pv_length[ply] = ply;
    Move list[MAX_MOVES];
    // In check most moves leave the king attacked; they are passed over without being made.
    const Bitboard evasions = check ? evasion_targets(pos.king_square[pos.side], pos.side) : ~Bitboard{0};
    // Ordering: the hash move first, then the previous main line.
    // A bonused move outscores every other move (the hash move even the previous line's).
    int top;
    int count;
    if (check) {
        count = generate_in_check(list, evasions, ply > 0, hash_move, &top);
    } else {
        count = generate_moves(list);
        top = add_hash_move_bonus(count, list, hash_move);
        if (follow_pv) {
            const int pv_index = sort_pv(count, list);
            if (top < 0) top = pv_index;
        }
    }

    int best = -MATE;
    Move best_move = NO_MOVE;
    int hash_bound = HASH_ALPHA;
    int legal = 0;
    MovePicker picker;
    for (int i = 0; i < count; i++) {
        // Next move: the picker brings the highest score left to place i; at the root only the
        // moves the front end allows (searchmoves) are searched.
        picker.pick(list, i, count, top);
        const Move move = list[i];
        if (ply == 0 && root_move_allowed && !root_move_allowed(move)) continue;
        // Futility before making: an ordinary move that futility would prune once made (legal, not
        // the first, no extension) is judged without making it; the others go the whole way.
        if (futile && !mate_threat && legal >= 1 && move.score <= FUTILITY_SAFE_SCORE &&
            (move.type == MOVE_NORMAL || move.type == MOVE_DOUBLE)) {
            if (!legal_knowing_check(move.from, move.to, move.type, 0)) continue;
            if (extension_before_making(move) == 0) {
                legal++;
                continue;
            }
        }
        if (check && !may_evade(move, evasions)) continue;
        if (!make_move_knowing_check(move.from, move.to, move.type, move.score, check)) continue;
        // The child reads its table slot and evaluates: the memory is asked for now. A child
        // below one ply is a quiescence node, which reads no table slot.
        const bool child_searches = depth >= 2 * ONE_PLY;
        if (child_searches) prefetch_hash_slot(pos.hash);
        prefetch_eval_cache_slot(pos.hash);
        legal++;
        // The hook is the main thread's: a helper still unwinding never reads it while the next
        // search sets it.
        if (ply == 0 && !helper_index && root_move_observer) root_move_observer(move, legal);
        // Check given: worked out once, for the extension and for the child.
        const int gives_check = in_check(pos.side);
        const int material = material_sum();
        // Extensions: checks, mate threats, recaptures, pawns to the sixth or seventh row near the
        // end, and trades into a pawn ending.
        const int ext = move_extension(gives_check, mate_threat, pv_node, material);
        const int new_depth = depth + ext - ONE_PLY;
        // Futility: beyond the first move only moves that ordering rates highly.
        if (ext == 0 && futile && legal > 1 && move.score <= FUTILITY_SAFE_SCORE) {
            take_back();
            continue;
        }
        if (!child_searches && new_depth >= ONE_PLY) prefetch_hash_slot(pos.hash);
        int score = -MATE;
        if (legal == 1) {
            // Principal variation search: the first legal move gets the full window.
            score = -search_knowing_check(-beta, -alpha, new_depth, 1, gives_check);
        } else {
            // Late-move pruning: in shallow null-window nodes the moves this far down the list
            // are not searched.
            if (legal > LMP_MIN_MOVES && depth <= LMP_MAX_DEPTH && !check && !pv_node && ext == 0) {
                take_back();
                continue;
            }
            // Late-move reductions: a late move the history rates low is searched shallower first,
            // and again at full depth only when it beats alpha.
            bool full_depth = true;
            if (legal > LMR_MIN_MOVES && depth > LMR_MIN_DEPTH && ext == 0 && !check && !follow_pv &&
                move.score < history_max * LMR_HISTORY_PERCENT / 100) {
                const bool deep = legal > LMR_DEEP_MIN_MOVES && depth > LMR_DEEP_MIN_DEPTH &&
                                  move.score < history_max * LMR_DEEP_HISTORY_PERCENT / 100 &&
                                  material > LMR_DEEP_MIN_MATERIAL;
                const int reduced = depth - (deep ? LMR_DEEP_REDUCTION : LMR_REDUCTION);
                score = -search_knowing_check(-alpha - 1, -alpha, reduced, 1, gives_check);
                full_depth = score > alpha;
            }
            // The other moves are proved worse with a null window at full depth; one that lands
            // inside the window is searched again with the full window.
            if (full_depth) {
                score = -search_knowing_check(-alpha - 1, -alpha, new_depth, 1, gives_check);
                if (!stop_flag && score > alpha && score < beta)
                    score = -search_knowing_check(-beta, -alpha, new_depth, 1, gives_check);
            }
        }
        // Take back; a stopped search's score is thrown away.
        take_back();
        if (stop_flag) return 0;
        // Best move: raising alpha feeds the history and the main line; reaching beta feeds the
        // killers, is stored and returns.
        if (score > best) {
            best = score;
            best_move = move;
            if (score > alpha) {
                note_alpha_raised(move, depth);
                if (score >= beta) {
                    note_cutoff(move, score);
                    store_hash(depth + pos.hply, HASH_BETA, beta, move);
                    return score;
                }
                update_pv(move);
                if (ply == 0) print_thinking_line(score);
                alpha = score;
                hash_bound = HASH_EXACT;
            }
        }
    }

    // No legal move: mated in check, stalemate otherwise.
    if (legal == 0) {
        best = check ? ply - MATE : 0;
    } else if (pos.fifty > FIFTY_MOVE_LIMIT) {
        // Fifty-move rule: the draw depends on the path here, so nothing is stored.
        return 0;
    }
    // Store: the best score with its bound and move.
    store_hash(depth + pos.hply, hash_bound, best, best_move);
    return best;
}

}  // namespace
