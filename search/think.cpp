#include "search/think.h"

#include <cstring>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/clock.h"
#include "search/level.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"

PER_THREAD int iteration_depth;
PER_THREAD int iteration_score[MAX_ITERATIONS + 1];
void (*root_search_observer)(int depth, int alpha, int beta, int score) = nullptr;
void (*thinking_line_writer)(const SearchReport& report, int score) = nullptr;
int think_answered_from_book;

namespace {

// Aspiration windows: the window after an iteration, the widening after a first failure.
constexpr int ASPIRATION_WINDOW = 100;
constexpr int ASPIRATION_WIDENING = 200;
// Lazy evaluation stays on while the score is no more than this above the own material.
constexpr int LAZY_EVAL_SCORE_LIMIT = 150;
// Single-reply roots stop after the first iteration deeper than this.
constexpr int SINGLE_REPLY_DEPTH = 3;

// The deepest node lies one ply below search_ply_limit; its record must still fit the history.
void limit_search_plies() {
    const int room = MAX_HISTORY - 2 - pos.hply;
    search_ply_limit = room < DEEPEST_PLY ? room : DEEPEST_PLY;
}

}  // namespace

void print_thinking_line(int score) {
    // Helpers search silently: the main thread alone reports; lines below the first wait.
    if (helper_index || multipv_output_held) return;
    if (thinking_line_writer) thinking_line_writer(search_report(), score);
}

namespace {

// A thread's own tables for a search of its position.
void prepare_thread_search() {
    clear_ordering_tables();
    pos.ply = 0;
    nodes = 0;
    sel_depth = 0;
    lazy_eval_allowed = 1;
    for (int c = 0; c < 2; c++) {
        root_pawn_material[c] = pos.pawn_material[c];
        root_piece_material[c] = pos.piece_material[c];
    }
    limit_search_plies();
}

// Iterative deepening with aspiration windows from iteration `first` up to `deepest`; answers
// the best root move found. On the main thread the root searches are observed, several lines
// may be searched, and the clock, a proved mate and a single legal root move (legal_root_moves)
// may end it. engine_side: the limits' side the engine plays. finished: the deepest iteration
// whose score fell inside the window, and its move.
struct Finished {
    int depth = 0;
    Move move = NO_MOVE;
};
Move iterate(int first, int deepest, int legal_root_moves, int engine_side, Finished& finished) {
    const bool main_thread = helper_index == 0;
    int alpha = -MATE;
    int beta = MATE;
    int fail_low = 0;
    int fail_high = 0;
    Move best = NO_MOVE;
    finished = Finished{};
    for (int d = first; d <= deepest;) {
        // A helper passes over its skipped depths, but never the last: it would idle.
        if (!main_thread && d > 1 && d < deepest && helper_skips_iteration(helper_index, d, pos.hply)) {
            d++;
            continue;
        }
        iteration_depth = d;
#ifdef BRENVIK_SEARCH_STATS
        if (main_thread) main_iteration.store(d, std::memory_order_relaxed);
#endif
        // Several lines: each runs its own windows, and the iteration ends inside them.
        const bool lines = main_thread && multipv_lines > 1;
        if (!lines) follow_pv = 1;
        const int score = lines ? search_lines(d) : search(alpha, beta, ONE_PLY * d, 1);
        best = pv[0][0];
        iteration_score[d + 1] = score;
        if (main_thread && !lines && root_search_observer) root_search_observer(d, alpha, beta, score);
        if (stop_flag) break;
        if (!lines && score <= alpha) {
            alpha = ++fail_low == 1 ? score - ASPIRATION_WIDENING : -MATE;
            continue;
        }
        if (!lines && score >= beta) {
            beta = ++fail_high == 1 ? score + ASPIRATION_WIDENING : MATE;
            continue;
        }
        finished = {d, best};
        if (!main_thread) record_helper_iteration(d, score, deepest);
        if (main_thread) {
            // A mate within the moves asked for is proved: nothing deeper can better it.
            if (search_limits.mate > 0 && score >= MATE - (2 * search_limits.mate - 1)) break;
            if (search_limits.mode == MODE_THINK && d > 1) {
                time_checks_enabled = 1;
                if (d > SINGLE_REPLY_DEPTH && legal_root_moves == 1) break;
                if (clock_elapsed(start_time) > search_limits.soft) break;
            }
        }
        if (!lines) {
            alpha = score - ASPIRATION_WINDOW;
            beta = score + ASPIRATION_WINDOW;
        }
        const int own = engine_side == WHITE ? WHITE : BLACK;
        lazy_eval_allowed = score - (pos.pawn_material[own] + pos.piece_material[own]) <= LAZY_EVAL_SCORE_LIMIT;
        d++;
        fail_low = 0;
        fail_high = 0;
    }
    return best;
}

}  // namespace

Move think() {
    park_helpers();
    stopped_by_input = 0;
    think_answered_from_book = 0;
    // Only the engine's own move comes from the book; the book keeps the rest of its rule.
    if (search_limits.mode == MODE_THINK) {
        Move book_move;
        if (probe_book(&book_move)) {
            think_answered_from_book = 1;
            return book_move;
        }
    }

    // Preparation. A level searches alone, on the limits of its plan.
    const bool level = level_in_force();
    if (level) level_begin();
    time_checks_enabled = 0;
    stop_flag = 0;
    start_time = read_clock();
    prepare_thread_search();
    poll_interval = material_sum() < POLL_ENDGAME_MATERIAL ? POLL_NODES_ENDGAME : POLL_NODES;
    if (search_limits.mode == MODE_PONDER || search_limits.hard < FAST_POLL_HARD_MS || level)
        poll_interval = POLL_NODES_ENDGAME;
    // A node cap below the interval is met exactly: the first poll falls on it.
    if (search_limits.nodes > 0 && search_limits.nodes < poll_interval) poll_interval = static_cast<int>(search_limits.nodes);
    start_poll_clock();
    clear_lines();
    // The first legal move is the one to give when the search is stopped before it has
    // finished one.
    Move first_legal;
    first_legal_move(&first_legal);
    const int legal_root_moves = legal_move_count();
    const int deepest = search_limits.depth < MAX_SEARCH_DEPTH ? search_limits.depth : MAX_SEARCH_DEPTH;

    if (level) clear_helper_nodes();
    else start_helper_searches(deepest, search_limits.engine_side);
    Finished finished;
    Move best = iterate(1, deepest, legal_root_moves, search_limits.engine_side, finished);
    // A helper that got further gives the move and the line (one line only: helpers search one):
    // further than the iteration the main thread was stopped in, unless that one kept the move.
    const bool kept = best.from == finished.move.from && best.to == finished.move.to && best.type == finished.move.type;
    int score;
    const int helper_depth = !level && multipv_lines == 1
                                 ? take_deeper_helper_result(kept ? finished.depth : iteration_depth, &score)
                                 : 0;
    if (helper_depth > 0) {
        best = pv[0][0];
        iteration_depth = helper_depth;
        print_thinking_line(score);
    }
    if (!level) stop_helper_searches();
#ifdef BRENVIK_SEARCH_STATS
    add_search_stats();
#endif
    // Stopped before any root move was searched to the end: still a legal move to give.
    if (is_empty_move(best)) best = first_legal;
    if (level) best = level_end(best);
    return best;
}

void helper_think(int deepest, int engine_side) {
    prepare_thread_search();
    start_poll_clock();
    Finished finished;
    iterate(1, deepest, 0, engine_side, finished);
}
