/*
 * Puts the search's global state behind calls a front end can make. engine_search installs the
 * caller's hooks in global function pointers, runs think through think_result, then puts the
 * earlier pointers back. While think runs it calls back into the report functions here, which fill
 * in a SearchReport and pass it to the sink held in running. Stopping and ponderhit work by
 * changing globals that the search in progress reads.
 */
#include "search/engine.h"

#include <climits>

#include "board/config.h"
#include "board/makemove.h"
#include "board/moveline.h"
#include "book/bitbases.h"
#include "eval/cache.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/level.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

SearchReport search_report() {
    SearchReport r;
    r.depth = iteration_depth;
    r.seldepth = sel_depth;
    r.nodes = searched_nodes();
    r.time_ms = clock_elapsed(start_time);
    r.line = pv[0];
    // Clamped to 0..MAX_PLY, so a reader looping over line never gets a negative count or one past
    // MAX_PLY.
    r.line_length = pv_length[0] < 0 ? 0 : pv_length[0] < MAX_PLY ? pv_length[0] : MAX_PLY;
    r.line_number = multipv_line;
    r.line_held = multipv_output_held != 0;
    r.stopping = stop_flag != 0;
    return r;
}

int table_permille() { return hash_permille(); }

ThinkResult think_result() {
    ThinkResult r;
    r.move = think();
    r.ponder = NO_MOVE;
    r.source = think_answered_from_book ? MOVE_FROM_BOOK : MOVE_FROM_SEARCH;
    // The main line's reply, when the line starts with the move and both can be played.
    const Move& first = pv[0][0];
    // The length is tested first, so pv[0][1] is read only when the line has a second move. The
    // move's score field is left out of the comparison, since it is not part of what identifies
    // the move.
    if (r.source == MOVE_FROM_SEARCH && pv_length[0] > 1 && first.from == r.move.from && first.to == r.move.to &&
        first.type == r.move.type && legal_line_length(pv[0], 2) == 2)
        r.ponder = pv[0][1];
    return r;
}

Move root_table_move() {
    int bound = HASH_NONE;
    int null_ok = 1;
    Move move = NO_MOVE;
    // A draft of INT_MAX is deeper than a stored entry, so the probe gives no usable score but
    // still delivers the move when the key matches. The probe goes by pos.hash, so the root must
    // be the current position.
    probe_hash(INT_MAX, 0, INT_MAX, &bound, &move, &null_ok);
    return move;
}

namespace {

// The hooks of the search in progress, and what its last main line said.
SearchHooks running;
int reported_score;
int reported_depth;

// The search's hooks, handing the front end's sink one report value; the last line of the best
// line is kept for the result.
void report_line(const SearchReport& report, int score) {
    if (report.line_number <= 1) {
        reported_score = score;
        reported_depth = report.depth;
    }
    // Tested here because engine_search installs this writer even without a sink, to record the
    // score; the other two observers are installed only with one.
    if (!running.report) return;
    SearchReport r = report;
    r.kind = REPORT_LINE;
    r.score = score;
    running.report(r);
}

void report_root_search(int depth, int alpha, int beta, int score) {
    SearchReport r = search_report();
    r.kind = REPORT_ROOT_SEARCH;
    r.depth = depth;
    r.score = score;
    // With a window of 20 to 60, a score of 15 is an upper bound, 60 a lower bound and 35 exact.
    r.bound = score <= alpha ? REPORT_UPPER : score >= beta ? REPORT_LOWER : REPORT_EXACT;
    running.report(r);
}

void report_root_move(const Move& move, int number) {
    SearchReport r = search_report();
    r.kind = REPORT_ROOT_MOVE;
    r.move = move;
    r.move_number = number;
    running.report(r);
}

// Whether the move goes into an ending the library knows, while the search may ask it.
bool scored_by_bitbases(const Move& move, bool withheld) {
    if (!bitbases_loaded || withheld || is_empty_move(move)) return false;
    if (!make_move(move.from, move.to, move.type, move.score)) return false;
    int score;
    // The men are counted after the move: with egbb_men at 5, a capture that leaves five men
    // qualifies. The result is kept in known so that take_back runs before the return.
    const bool known = men_on_board() <= settings.egbb_men && probe_bitbases(&score);
    take_back();
    return known;
}

}  // namespace

ThinkResult engine_search(const SearchLimits& limits, const SearchHooks& hooks) {
    // Helpers still unwinding from the last search read nothing of this one.
    park_helpers();
    const SearchHooks outer = running;
    void (*const outer_writer)(const SearchReport&, int) = thinking_line_writer;
    void (*const outer_observer)(int, int, int, int) = root_search_observer;
    void (*const outer_move_observer)(const Move&, int) = root_move_observer;
    int (*const outer_poll)() = poll_input_waiting;

    running = hooks;
    // Not put back at the end, so engine_limits still answers with these limits after the search.
    search_limits = limits;
    thinking_line_writer = report_line;
    root_search_observer = hooks.report ? report_root_search : nullptr;
    root_move_observer = hooks.report ? report_root_move : nullptr;
    poll_input_waiting = hooks.input_waiting ? hooks.input_waiting : input_available;
    root_move_allowed = hooks.allowed;
    reported_score = 0;
    reported_depth = 0;
    // True when the level in force plays without bitbases; its move is then not credited to them.
    const bool withheld = level_in_force() && !level_plan(settings.elo).bitbases;

    ThinkResult r = think_result();
    // A book move keeps the default score and depth of 0.
    if (r.source == MOVE_FROM_SEARCH) {
        r.score = reported_score;
        r.depth = reported_depth;
        if (scored_by_bitbases(r.move, withheld)) r.source = MOVE_FROM_BITBASES;
    }
    r.stopped_by_input = stopped_by_input != 0;

    root_move_allowed = nullptr;
    poll_input_waiting = outer_poll;
    root_move_observer = outer_move_observer;
    root_search_observer = outer_observer;
    thinking_line_writer = outer_writer;
    running = outer;
    return r;
}

void engine_stop() { stop_flag = 1; }

void engine_ponderhit(const SearchLimits& limits) {
    // Adds in 64 bits and clamps, so a limit of INT_MAX stays INT_MAX instead of overflowing.
    const auto later = [](int now, int ms) {
        const long long sum = static_cast<long long>(now) + ms;
        return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
    };
    SearchLimits l = limits;
    // The search's times count from start_time, so the time already pondered is added: 3000 ms
    // pondered and a soft limit of 2000 give 5000.
    const int now = clock_elapsed(start_time);
    l.soft = later(now, l.soft);
    l.extend = later(now, l.extend);
    l.hard = later(now, l.hard);
    search_limits = level_limits(l);
}

const SearchLimits& engine_limits() { return search_limits; }

void engine_clear() {
    // Parks the helpers before it clears, so the evaluation cache below is emptied after they have
    // unwound.
    clear_hash_table();
    clear_eval_cache();
}

void engine_new_game() { engine_clear(); }

// Lets a front end turn a size in bytes into a count: 64 MiB at 40 bytes an entry is 1677721
// entries.
int table_entry_bytes() { return static_cast<int>(sizeof(HashEntry)); }

int engine_set_table(std::uint32_t entries) { return allocate_hash_table(entries); }

// The table falls back to its one built-in slot, so a later probe still has memory to read.
void engine_free_table() { free_hash_table(); }
