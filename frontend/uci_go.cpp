#include "frontend/uci_go.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "board/config.h"
#include "board/makemove.h"
#include "board/moveline.h"
#include "board/position.h"
#include "frontend/movetext.h"
#include "frontend/numbers.h"
#include "frontend/operations.h"
#include "frontend/output.h"
#include "frontend/thinking.h"
#include "frontend/timeallot.h"
#include "frontend/uci_options.h"
#include "search/engine.h"

namespace uci {

int quit_requested;

namespace {

// The search in progress.
int pondering;  // "go ponder" and no "ponderhit" yet
int infinite;   // "go infinite": bestmove only after "stop"
int stop_requested;
SearchLimits ponder_limits;  // the clock's limits, counted from "ponderhit"

// ---- Thinking output.

// A search must have run this long before it names each root move it starts.
constexpr int CURRMOVE_AFTER_MS = 1000;

// What the last info line of this search said besides its counts: a line that would only
// repeat it with new nodes and times is left out. Cleared by every go.
std::string last_line_said;
// Lines that only repeat a proved mate wait for the search's end.
MateRepeats mate_repeats;

std::string line_text(const Move* line, int length) {
    const int c960 = chess960_now();
    std::string text;
    const int legal = legal_line_length(line, length);
    for (int j = 0; j < legal; j++) {
        char move[8];
        uci_move_text(line[j], c960, move);
        text += ' ';
        text += move;
    }
    return text;
}

// The main line as far as it can be played from the root.
std::string main_line_text(const SearchReport& r) {
    // A root move scored straight from the bitbases or the table leaves no length behind: the
    // move itself is the line.
    return line_text(r.line, r.line_length > 0 ? r.line_length : 1);
}

// With several lines, each line says which it is.
std::string which_line() {
    return multipv_lines > 1 ? " multipv " + std::to_string(search_report().line_number) : "";
}

long long nodes_per_second(const SearchReport& r) { return r.nodes * 1000 / (r.time_ms > 0 ? r.time_ms : 1); }

void print_info(int depth, int score, const char* bound, const std::string& line) {
    const std::string which = which_line();
    const SearchReport r = search_report();
    // A line cut short (a mate found, a tree pruned) may end above its nominal depth.
    const int deepest = r.seldepth > depth ? r.seldepth : depth;
    std::printf("info depth %d seldepth %d%s score %s%s nodes %lld nps %lld hashfull %d time %d pv%s\n", depth, deepest,
                which.c_str(), uci_score_text(score).c_str(), bound, r.nodes, nodes_per_second(r), table_permille(),
                r.time_ms, line.c_str());
}

// bound: "" for an exact score, else " lowerbound" or " upperbound".
void write_info(int depth, int score, const char* bound, const std::string& line) {
    const std::string which = which_line();
    const std::string said = std::to_string(depth) + which + ' ' + uci_score_text(score) + bound + line;
    if (said == last_line_said) return;
    if (mate_repeats.hold(score, uci_score_text(score) + bound + line,
                          [=] { print_info(depth, score, bound, line); }))
        return;
    last_line_said = said;
    print_info(depth, score, bound, line);
}


// The move the table holds for the root (search/engine.h).
std::string root_entry_text() {
    const Move move = root_table_move();
    return line_text(&move, 1);
}

// A finished root search: a result inside the window is the iteration's line; a failed window
// gives a bound.
void write_root_search(const SearchReport& r) {
    // Lines below the first are written when their iteration ends.
    if (r.stopping || r.line_held) return;
    if (r.bound == REPORT_EXACT) {
        if (!is_empty_move(r.line[0])) write_info(r.depth, r.score, "", main_line_text(r));
        return;
    }
    const std::string line = root_entry_text();
    if (!line.empty()) write_info(r.depth, r.score, r.bound == REPORT_UPPER ? " upperbound" : " lowerbound", line);
}

void write_root_move(const SearchReport& r) {
    if (r.time_ms < CURRMOVE_AFTER_MS) return;
    char text[8];
    uci_move_text(r.move, chess960_now(), text);
    std::printf("info depth %d currmove %s currmovenumber %d\n", r.depth, text, r.move_number);
}

// The search's sink: each report as its info line.
void write_report(const SearchReport& r) {
    switch (r.kind) {
    case REPORT_LINE: write_info(r.depth, r.score, "", main_line_text(r)); return;
    case REPORT_ROOT_SEARCH: write_root_search(r); return;
    case REPORT_ROOT_MOVE: write_root_move(r); return;
    default: return;
    }
}

// The counts of a search that has ended, after its last line.
void write_search_end() {
    mate_repeats.finish();
    const SearchReport r = search_report();
    std::printf("info nodes %lld nps %lld hashfull %d time %d\n", r.nodes, nodes_per_second(r), table_permille(), r.time_ms);
}

// ---- Input while the search runs: the poll's view of standard input. Answers 1 when the
// search must stop; every line is read here, and those for after the search are kept.

int poll_during_search() {
    while (input_available()) {
        std::string line;
        if (!read_line(line)) {
            quit_requested = 1;
            return 1;
        }
        const Words w = split(line);
        if (w.empty()) continue;
        if (w[0] == "isready") {
            std::printf("readyok\n");
        } else if (w[0] == "ponderhit") {
            // The search goes on as the engine's own, its times counted from now.
            if (pondering) engine_ponderhit(ponder_limits);
            pondering = 0;
        } else if (w[0] == "stop") {
            stop_requested = 1;
            engine_stop();
            return 0;
        } else if (w[0] == "quit") {
            quit_requested = 1;
            return 1;
        } else if (w[0] == "debug") {
            // nothing to switch
        } else {
            // Any other command changes what the search is for: finish it, then run the line.
            keep_for_after_search(line);
            stop_requested = 1;
            return 1;
        }
    }
    return 0;
}

// After a ponder or infinite search that ended by itself: no bestmove before "stop" or
// "ponderhit" (or "quit", or the end of input).
void wait_for_release() {
    std::string line;
    while (!stop_requested && !quit_requested) {
        if (!read_line(line)) {
            quit_requested = 1;
            return;
        }
        const Words w = split(line);
        if (w.empty()) continue;
        if (w[0] == "isready") std::printf("readyok\n");
        else if (w[0] == "stop") stop_requested = 1;
        else if (w[0] == "quit") quit_requested = 1;
        else if (w[0] == "ponderhit") {
            if (!infinite) return;
            pondering = 0;
        } else if (w[0] != "debug") {
            keep_for_after_search(line);
            stop_requested = 1;
        }
    }
}

struct GoLimits {
    int wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    int depth = 0;
    long long nodes = 0;
    int mate = 0;
    int movetime = -1;
    bool infinite = false;
    bool ponder = false;
    std::vector<Move> searchmoves;  // legal moves only; empty: every move
};

std::vector<Move> allowed_root_moves;

int root_move_in_list(const Move& m) {
    for (const Move& a : allowed_root_moves)
        if (a.from == m.from && a.to == m.to && a.type == m.type) return 1;
    return 0;
}

// The legal move the word names, if any; the position is left as it was.
int legal_move_of_word(const std::string& word, Move* out) {
    if (!make_uci_move(word)) return 0;
    const HistoryRecord& h = pos.history[pos.hply - 1];
    *out = h.move;
    take_back();
    return 1;
}

long long number_after(const Words& w, std::size_t& i) {
    if (i + 1 >= w.size()) return 0;
    ++i;
    long long v = 0;
    read_clamped(w[i].c_str(), LLONG_MIN, LLONG_MAX, &v);
    return v;
}

bool is_go_word(const std::string& word) {
    static const char* const words[] = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
                                        "mate", "movetime", "infinite", "ponder", "searchmoves"};
    for (const char* k : words)
        if (word == k) return true;
    return false;
}

GoLimits read_go(const Words& w) {
    GoLimits g;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& k = w[i];
        if (k == "wtime") g.wtime = clamp_to_int(number_after(w, i));
        else if (k == "btime") g.btime = clamp_to_int(number_after(w, i));
        else if (k == "winc") g.winc = clamp_to_int(number_after(w, i));
        else if (k == "binc") g.binc = clamp_to_int(number_after(w, i));
        else if (k == "movestogo") g.movestogo = clamp_to_int(number_after(w, i));
        else if (k == "depth") g.depth = clamp_to_int(number_after(w, i));
        else if (k == "mate") g.mate = static_cast<int>(clamp_number(number_after(w, i), 0, MAX_SEARCH_DEPTH));
        else if (k == "nodes") g.nodes = number_after(w, i);
        else if (k == "movetime") g.movetime = clamp_to_int(number_after(w, i));
        else if (k == "infinite") g.infinite = true;
        else if (k == "ponder") g.ponder = true;
        else if (k == "searchmoves") {
            // The moves run to the next limit word; a word that is no legal move is left out.
            while (i + 1 < w.size() && !is_go_word(w[i + 1])) {
                Move m;
                if (legal_move_of_word(w[++i], &m)) g.searchmoves.push_back(m);
                else info_string("searchmoves: not a legal move, left out: ", w[i]);
            }
        }
        // unknown words are skipped
    }
    return g;
}

// The shared allotment on the side to move's clock.
SearchLimits clock_limits(const GoLimits& g, bool infinite_search) {
    ClockState c;
    const int own = pos.side == WHITE ? g.wtime : g.btime;
    // A clock below 0 has flagged: still a move at once, not "no clock".
    if (g.wtime != -1 || g.btime != -1) c.own_ms = own < 0 ? 0 : own;
    c.increment_ms = pos.side == WHITE ? g.winc : g.binc;
    if (c.increment_ms < 0) c.increment_ms = 0;
    c.moves_to_go = g.movestogo > 0 ? g.movestogo : 0;
    c.move_time_ms = g.movetime < 0 ? -1 : g.movetime;
    c.depth = g.depth > 0 ? g.depth : 0;
    c.nodes = g.nodes > 0 ? g.nodes : 0;
    c.mate = g.mate > 0 ? g.mate : 0;
    c.infinite = infinite_search;
    c.hply = pos.hply;
    c.engine_side = pos.side;
    return allot_time(c);
}

}  // namespace

void cmd_go(const Words& w) {
    apply_pending_loads();
    ensure_position();
    const GoLimits g = read_go(w);
    pondering = g.ponder;
    infinite = g.infinite;
    stop_requested = 0;

    Move chosen = NO_MOVE;
    Move reply = NO_MOVE;
    Move legal;
    const int has_move = first_legal_move(&legal);
    if (has_move && history_has_room()) {
        // Pondering and infinite analysis wait for the GUI: input alone stops them.
        SearchLimits limits;
        if (pondering || infinite) {
            ponder_limits = clock_limits(g, false);
            limits = clock_limits(g, true);
            limits.mode = MODE_PONDER;
            // Analysis is for the user to read: never at a level.
            limits.analysis = g.infinite;
            if (g.infinite && settings.limit_strength && settings.elo < LEVEL_ELO_TOP)
                info_string("analysis at full strength; UCI_LimitStrength holds for the engine's own moves", "");
        } else {
            limits = clock_limits(g, false);
        }
        limits.engine_side = pos.side;
        allowed_root_moves = g.searchmoves;
        if (!allowed_root_moves.empty()) legal = allowed_root_moves.front();
        last_line_said.clear();
        mate_repeats.start();
        SearchHooks hooks;
        hooks.report = write_report;
        hooks.input_waiting = poll_during_search;
        hooks.allowed = allowed_root_moves.empty() ? nullptr : root_move_in_list;
        // The answer is a legal move of this position, and the ponder move a legal reply to it.
        const ThinkResult result = think_legal_move(limits, hooks, legal);
        chosen = result.move;
        reply = result.ponder;
        if (result.source == MOVE_FROM_BOOK) info_string("book move", "");
        else write_search_end();
    } else if (has_move) {
        chosen = legal;  // no room left for a search
    }
    if (quit_requested) return;
    if (pondering || infinite) wait_for_release();
    if (quit_requested) return;

    if (!has_move) {
        std::printf("bestmove 0000\n");
        return;
    }
    char text[8];
    uci_move_text(chosen, chess960_now(), text);
    if (is_empty_move(reply)) {
        std::printf("bestmove %s\n", text);
    } else {
        char ponder_text[8];
        uci_move_text(reply, chess960_now(), ponder_text);
        std::printf("bestmove %s ponder %s\n", text, ponder_text);
    }
}

}  // namespace uci

std::string uci_score_text(int score) {
    if (shown_as_mate(score)) return "mate " + std::to_string(moves_to_mate(score));
    return "cp " + std::to_string(score);
}
