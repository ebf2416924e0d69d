#include "frontend/uci.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "board/config.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/moveline.h"
#include "board/movegen.h"
#include "book/bitbases.h"
#include "book/book.h"
#include "book/message.h"
#include "frontend/movetext.h"
#include "frontend/numbers.h"
#include "frontend/operations.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/timeallot.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/multipv.h"
#include "search/output.h"
#include "search/input.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

namespace {

using Words = std::vector<std::string>;

// Longest line taken (a position with its whole game fits many times over); a longer one is
// read to its end and refused whole.
constexpr std::size_t MAX_LINE = 1 << 20;
// Marks a think that answered from the book: the search itself starts its count at 0.
constexpr long long BOOK_ANSWER = -1;

constexpr int BITBASE_MEN_MIN = 3;
constexpr int BITBASE_MEN_MAX = 5;
constexpr int BITBASE_CACHE_MIN_MB = 1;
constexpr int BITBASE_CACHE_MAX_MB = 1024;
constexpr int LOAD_TYPE_MIN = 0;
constexpr int LOAD_TYPE_MAX = 3;

// ---- Option state; the ini settings are the defaults.

int hash_mb;
int ponder_option;
int chess960_option;
int bitbase_cache_mb;
int book_dirty = 1;      // load (again) before the next search
int bitbases_dirty = 1;  // the same for the bitbase library

// ---- Game state: the position command that set up the current position, for extending it.

std::string game_base;  // "startpos" or the FEN; empty when a full set-up is due
int game_chess960;
Words game_moves;  // moves made on top of game_base

// ---- The search in progress.

int pondering;  // "go ponder" and no "ponderhit" yet
int infinite;   // "go infinite": bestmove only after "stop"
int stop_requested;
int quit_requested;
SearchLimits ponder_limits;  // the clock's limits, counted from "ponderhit"
std::deque<std::string> pending;  // lines read during a search, for after it

void (*previous_observer)(int, int, int, int);

// ---- Text helpers.

Words split(const std::string& line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string join(const Words& words, std::size_t begin, std::size_t end) {
    std::string s;
    for (std::size_t i = begin; i < end && i < words.size(); ++i) {
        if (!s.empty()) s += ' ';
        s += words[i];
    }
    return s;
}

// One line from standard input without its line end; 0 at the end of input. A line longer than
// MAX_LINE is refused with an info string and reads as a blank line.
int read_line(std::string& out) {
    out.clear();
    int c = std::fgetc(stdin);
    if (c == EOF) return 0;
    bool too_long = false;
    while (c != EOF && c != '\n') {
        if (out.size() < MAX_LINE) out += static_cast<char>(c);
        else too_long = true;
        c = std::fgetc(stdin);
    }
    if (too_long) {
        const Words w = split(out.substr(0, 256));
        std::printf("info string line too long, ignored: %s\n", w.empty() ? "" : w[0].c_str());
        out.clear();
    }
    return 1;
}

int next_line(std::string& out) {
    if (!pending.empty()) {
        out = pending.front();
        pending.pop_front();
        return 1;
    }
    return read_line(out);
}

void info_string(const char* text, const std::string& detail) {
    std::printf("info string %s%s\n", text, detail.c_str());
}

int chess960_now() { return variant_is("fischerandom"); }

// The books' and the bitbase loader's lines: a load result is an info string; the book-move
// mark is xboard's, and this loop says "info string book move" itself.
void say_uci_book_line(BookLineKind kind, const char* text) {
    if (kind == BOOK_STATUS_LINE) info_string(text, "");
}

// ---- Thinking output.

// A search must have run this long before it names each root move it starts.
constexpr int CURRMOVE_AFTER_MS = 1000;

// What the last info line of this search said besides its counts: a line that would only
// repeat it with new nodes and times is left out. Cleared by every go.
std::string last_line_said;
// The same for the last mate: once found, each deeper iteration finds it again, and a line that
// only repeats its score and moves at a new depth is held back; the deepest of them is written
// once, when the search ends.
std::string last_mate_said;
struct HeldLine {
    bool held = false;
    int depth = 0;
    int score = 0;
    const char* bound = "";
    std::string line;
} held_mate;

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
std::string main_line_text() {
    // A root move scored straight from the bitbases or the table leaves no length behind: the
    // move itself is the line.
    const int stored = pv_length[0] > 0 ? pv_length[0] : 1;
    return line_text(pv[0], stored < MAX_PLY ? stored : MAX_PLY);
}

// With several lines, each line says which it is.
std::string which_line() { return multipv_lines > 1 ? " multipv " + std::to_string(multipv_line) : ""; }

void print_info(int depth, int score, const char* bound, const std::string& line) {
    const std::string which = which_line();
    const int elapsed = clock_elapsed(start_time);
    const long long all_nodes = searched_nodes();
    const long long nps = all_nodes * 1000 / (elapsed > 0 ? elapsed : 1);
    // A line cut short (a mate found, a tree pruned) may end above its nominal depth.
    const int deepest = sel_depth > depth ? sel_depth : depth;
    std::printf("info depth %d seldepth %d%s score %s%s nodes %lld nps %lld hashfull %d time %d pv%s\n", depth, deepest,
                which.c_str(), uci_score_text(score).c_str(), bound, all_nodes, nps, hash_permille(), elapsed, line.c_str());
}

// bound: "" for an exact score, else " lowerbound" or " upperbound".
void write_info(int depth, int score, const char* bound, const std::string& line) {
    const std::string which = which_line();
    const std::string said = std::to_string(depth) + which + ' ' + uci_score_text(score) + bound + line;
    if (said == last_line_said) return;
    // Held back with one line only: several lines take turns, each says its own.
    if (multipv_lines == 1 && shown_as_mate(score)) {
        const std::string mate_said = uci_score_text(score) + bound + line;
        if (mate_said == last_mate_said) {
            held_mate = {true, depth, score, bound, line};
            return;
        }
        last_mate_said = mate_said;
    }
    held_mate.held = false;
    last_line_said = said;
    print_info(depth, score, bound, line);
}

void write_thinking_line(int score) { write_info(iteration_depth, score, "", main_line_text()); }

// The move the table holds for the root: after a fail high the move that cut off, after a fail
// low the best of the moves that failed.
std::string root_entry_text() {
    int bound = HASH_NONE;
    int null_ok = 1;
    Move move = NO_MOVE;
    probe_hash(INT_MAX, 0, &bound, &move, &null_ok);
    return line_text(&move, 1);
}

// A finished root search: a result inside the window is the iteration's line; a failed window
// gives a bound.
void observe_root_search(int depth, int alpha, int beta, int score) {
    if (previous_observer) previous_observer(depth, alpha, beta, score);
    if (stop_flag) return;
    if (score > alpha && score < beta) {
        if (!is_empty_move(pv[0][0])) write_info(depth, score, "", main_line_text());
        return;
    }
    const std::string line = root_entry_text();
    if (!line.empty()) write_info(depth, score, score <= alpha ? " upperbound" : " lowerbound", line);
}

void report_root_move(const Move& move, int number) {
    if (clock_elapsed(start_time) < CURRMOVE_AFTER_MS) return;
    char text[8];
    uci_move_text(move, chess960_now(), text);
    std::printf("info depth %d currmove %s currmovenumber %d\n", iteration_depth, text, number);
}

// The counts of a search that has ended, after its last line.
void write_search_end() {
    if (held_mate.held) print_info(held_mate.depth, held_mate.score, held_mate.bound, held_mate.line);
    held_mate.held = false;
    const int elapsed = clock_elapsed(start_time);
    const long long all_nodes = searched_nodes();
    const long long nps = all_nodes * 1000 / (elapsed > 0 ? elapsed : 1);
    std::printf("info nodes %lld nps %lld hashfull %d time %d\n", all_nodes, nps, hash_permille(), elapsed);
}

// ---- Input while the search runs: the poll's view of standard input. Answers 1 when the
// search must stop; every line is read here, and those for after the search are kept.

int saturated_sum(int a, int b) { return clamp_to_int(static_cast<long long>(a) + b); }

// The search goes on as the engine's own, its times counted from now (the think's clock runs
// from its start).
void start_clock_after_ponderhit() {
    pondering = 0;
    SearchLimits l = ponder_limits;
    const int now = clock_elapsed(start_time);
    l.soft = saturated_sum(now, l.soft);
    l.extend = saturated_sum(now, l.extend);
    l.hard = saturated_sum(now, l.hard);
    search_limits = l;
}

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
            if (pondering) start_clock_after_ponderhit();
        } else if (w[0] == "stop") {
            stop_requested = 1;
            return 1;
        } else if (w[0] == "quit") {
            quit_requested = 1;
            return 1;
        } else if (w[0] == "debug") {
            // nothing to switch
        } else {
            // Any other command changes what the search is for: finish it, then run the line.
            pending.push_back(line);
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
            pending.push_back(line);
            stop_requested = 1;
        }
    }
}

// ---- Loading what the options name.

void apply_pending_loads() {
    if (book_dirty) {
        book_dirty = 0;
        reload_books();
    }
    if (bitbases_dirty) {
        bitbases_dirty = 0;
        reload_bitbases(bitbase_cache_mb, [] { info_string("can't unload bitbases", ""); });
    }
}

// ---- Positions.

// The word as a legal move of the position, made; 0 (position unchanged) otherwise.
int make_uci_move(const std::string& word) {
    if (word.size() < 4 || word.size() > 5) return 0;
    // The king taking its own rook is castling, in either mode.
    Move m;
    if (move_from_text(word.c_str(), word.size() == 4, &m) != WORD_SQUARES) return 0;
    return make_input_move(m.from, m.to, m.type);
}

// Sets up the base of a position command; 0 (position unchanged) when it is not usable. The
// "OO" notation reads both KQkq (outermost rooks) and rook files.
int set_up_base(const std::string& base, int* chess960) {
    if (base == "startpos") {
        *chess960 = chess960_option;
        set_variant(*chess960 ? "fischerandom" : "normal");
        setup_position(START_POSITION, "OO");
        return 1;
    }
    switch (set_up_fen(base.c_str(), chess960_option, "OO", chess960)) {
    case SET_UP_BROKEN_FEN:
        info_string("broken FEN, position kept: ", base);
        return 0;
    case SET_UP_UNREACHABLE:
        info_string("illegal position, position kept: ", base);
        return 0;
    default:
        return 1;
    }
}

void ensure_position() {
    if (!game_base.empty()) return;
    int c960 = 0;
    set_up_base("startpos", &c960);
    game_base = "startpos";
    game_chess960 = c960;
    game_moves.clear();
}

void cmd_position(const Words& w) {
    if (w.size() < 2) {
        info_string("position without startpos or fen", "");
        return;
    }
    std::size_t moves_at = w.size();
    for (std::size_t i = 1; i < w.size(); ++i)
        if (w[i] == "moves") {
            moves_at = i;
            break;
        }
    std::string base;
    if (w[1] == "startpos") base = "startpos";
    else if (w[1] == "fen") base = join(w, 2, moves_at);
    else {
        info_string("position needs startpos or fen: ", w[1]);
        return;
    }
    if (base.empty()) {
        info_string("broken FEN, position kept: ", "(none)");
        return;
    }
    Words moves(w.begin() + static_cast<long>(moves_at < w.size() ? moves_at + 1 : w.size()), w.end());

    // The same game a few moves on: only the new moves are made, so the tables, the book's
    // state and the history carry over as in a game played move by move.
    std::size_t first_new = 0;
    const bool extends = !game_base.empty() && base == game_base && chess960_option == game_chess960 &&
                         moves.size() >= game_moves.size() &&
                         std::equal(game_moves.begin(), game_moves.end(), moves.begin());
    if (extends) {
        first_new = game_moves.size();
    } else {
        int c960 = 0;
        if (!set_up_base(base, &c960)) return;
        game_base = base;
        game_chess960 = chess960_option;
        game_moves.clear();
    }
    for (std::size_t i = first_new; i < moves.size(); ++i) {
        if (!make_uci_move(moves[i])) {
            // The position stays the one before the refused move; the next command with the
            // same list extends the moves made and stops at the same place again.
            info_string("illegal move, the list stops before it: ", moves[i]);
            break;
        }
        game_moves.push_back(moves[i]);
    }
}

// ---- Options.

enum OptionKind { SPIN, CHECK, BUTTON, STRING };

struct Option {
    const char* name;
    OptionKind kind;
    int min;
    int max;
    void (*set)(int value, const std::string& text);
    std::string (*current)();
};

std::string text_of(int v) { return std::to_string(v); }
std::string text_or_empty(const char* s) { return *s ? std::string(s) : std::string("<empty>"); }
std::string bool_text(int v) { return v ? "true" : "false"; }

void copy_setting(char* field, const std::string& text) {
    std::snprintf(field, SETTING_TEXT_SIZE, "%s", text == "<empty>" ? "" : text.c_str());
}

void set_hash(int mb, const std::string&) {
    if (mb == hash_mb) return;
    if (!resize_hash_table(mb)) {
        info_string("not enough memory for that hash size; kept ", text_of(hash_mb) + " MB");
        return;
    }
    hash_mb = mb;
}

void set_clear_hash(int, const std::string&) { clear_tables(); }

void set_ponder(int v, const std::string&) { ponder_option = v; }

void set_own_book(int v, const std::string&) {
    settings.use_book = v;
    std::snprintf(settings.ownbook, sizeof settings.ownbook, "%s", v ? "on" : "off");
    book_dirty = 1;
}

void set_main_book(int, const std::string& text) {
    copy_setting(settings.mainbook, text);
    book_dirty = 1;
}

void set_tour_book(int, const std::string& text) {
    copy_setting(settings.tourbook, text);
    book_dirty = 1;
}

void set_polyglot_book(int, const std::string& text) {
    copy_setting(settings.polybook, text);
    book_dirty = 1;
}

void set_best_book_move(int v, const std::string&) {
    std::snprintf(settings.polybest, sizeof settings.polybest, "%s", v ? "on" : "off");
}

void set_bitbase_path(int, const std::string& text) {
    copy_setting(settings.egbb_path, text);
    bitbases_dirty = 1;
}

void set_bitbase_men(int v, const std::string&) { settings.egbb_men = v; }

void set_bitbase_cache(int v, const std::string&) {
    bitbase_cache_mb = v;
    bitbases_dirty = 1;
}

void set_load_type(int v, const std::string&) {
    settings.egbb_load_type = v;
    bitbases_dirty = 1;
}

void set_chess960(int v, const std::string&) {
    if (v != chess960_option) game_base.clear();  // the next position is read afresh
    chess960_option = v;
}

void set_threads(int count, const std::string&) {
    const int running = set_search_threads(count);
    if (running < count) info_string("the system gave fewer threads; searching with ", text_of(running));
}

void set_multipv(int v, const std::string&) { multipv_lines = v; }

const Option options[] = {
    {"Hash", SPIN, MIN_TABLE_MB, MAX_TABLE_MB, set_hash, [] { return text_of(hash_mb); }},
    {"Clear Hash", BUTTON, 0, 0, set_clear_hash, nullptr},
    {"Ponder", CHECK, 0, 1, set_ponder, [] { return bool_text(ponder_option); }},
    {"OwnBook", CHECK, 0, 1, set_own_book, [] { return bool_text(settings.use_book); }},
    {"Rebel Main Book", STRING, 0, 0, set_main_book, [] { return text_or_empty(settings.mainbook); }},
    {"Rebel Tournament Book", STRING, 0, 0, set_tour_book, [] { return text_or_empty(settings.tourbook); }},
    {"Book File", STRING, 0, 0, set_polyglot_book, [] { return text_or_empty(settings.polybook); }},
    {"Best Book Move", CHECK, 0, 1, set_best_book_move,
     [] { return bool_text(std::strcmp(settings.polybest, "on") == 0); }},
    {"Bitbase Path", STRING, 0, 0, set_bitbase_path, [] { return text_or_empty(settings.egbb_path); }},
    {"Bitbase Men", SPIN, BITBASE_MEN_MIN, BITBASE_MEN_MAX, set_bitbase_men,
     [] { return text_of(settings.egbb_men); }},
    {"Bitbase Cache MB", SPIN, BITBASE_CACHE_MIN_MB, BITBASE_CACHE_MAX_MB, set_bitbase_cache,
     [] { return text_of(bitbase_cache_mb); }},
    {"Bitbase Load Type", SPIN, LOAD_TYPE_MIN, LOAD_TYPE_MAX, set_load_type,
     [] { return text_of(settings.egbb_load_type); }},
    {"UCI_Chess960", CHECK, 0, 1, set_chess960, [] { return bool_text(chess960_option); }},
    {"Threads", SPIN, 1, MAX_SEARCH_THREADS, set_threads, [] { return text_of(search_threads()); }},
    {"MultiPV", SPIN, 1, MAX_LINES, set_multipv, [] { return text_of(multipv_lines); }},
};

void cmd_uci() {
    std::printf("id name %s\n", engine_name);
    std::printf("id author the Brenvik developers\n");
    for (const Option& o : options) {
        switch (o.kind) {
        case SPIN:
            std::printf("option name %s type spin default %s min %d max %d\n", o.name, o.current().c_str(), o.min,
                        o.max);
            break;
        case CHECK:
            std::printf("option name %s type check default %s\n", o.name, o.current().c_str());
            break;
        case BUTTON:
            std::printf("option name %s type button\n", o.name);
            break;
        case STRING:
            std::printf("option name %s type string default %s\n", o.name, o.current().c_str());
            break;
        }
    }
    std::printf("uciok\n");
}

// "setoption name <id> [value <x>]": the name runs up to the word "value".
void cmd_setoption(const Words& w) {
    std::size_t value_at = w.size();
    for (std::size_t i = 2; i < w.size(); ++i)
        if (lower(w[i]) == "value") {
            value_at = i;
            break;
        }
    if (w.size() < 3 || lower(w[1]) != "name") {
        info_string("setoption needs a name", "");
        return;
    }
    const std::string name = join(w, 2, value_at);
    const std::string value = join(w, value_at + 1, w.size());
    for (const Option& o : options) {
        if (lower(name) != lower(o.name)) continue;
        int v = 0;
        switch (o.kind) {
        case SPIN:
            if (!uci_spin_value(value, o.min, o.max, &v)) {
                info_string("not a number, option unchanged: ", name + " " + value);
                return;
            }
            break;
        case CHECK:
            if (!uci_check_value(value, &v)) {
                info_string("not true or false, option unchanged: ", name + " " + value);
                return;
            }
            break;
        case BUTTON:
        case STRING:
            break;
        }
        o.set(v, value);
        return;
    }
    info_string("unknown option: ", name);
}

void cmd_ucinewgame() {
    clear_tables();
    game_base.clear();
}

// ---- go.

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
        if (pondering || infinite) {
            ponder_limits = clock_limits(g, false);
            search_limits = clock_limits(g, true);
            search_limits.mode = MODE_PONDER;
        } else {
            search_limits = clock_limits(g, false);
        }
        computer_side = pos.side;
        allowed_root_moves = g.searchmoves;
        if (!allowed_root_moves.empty()) legal = allowed_root_moves.front();
        nodes = BOOK_ANSWER;
        last_line_said.clear();
        last_mate_said.clear();
        held_mate.held = false;
        // The answer is a legal move of this position, and the ponder move a legal reply to it.
        chosen = think_legal_move(legal, allowed_root_moves.empty() ? nullptr : root_move_in_list);
        if (nodes == BOOK_ANSWER) {
            info_string("book move", "");
        } else {
            write_search_end();
            if (pv_length[0] > 1 && pv[0][0].from == chosen.from && pv[0][0].to == chosen.to &&
                pv[0][0].type == chosen.type && legal_line_length(pv[0], 2) == 2)
                reply = pv[0][1];
        }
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

// ---- The loop.

// Carries out one line; 1 when the loop must end.
int run_line(const std::string& line) {
    const Words w = split(line);
    if (w.empty()) return 0;
    const std::string& c = w[0];
    if (c == "uci") cmd_uci();
    else if (c == "isready") {
        apply_pending_loads();
        std::printf("readyok\n");
    } else if (c == "setoption") cmd_setoption(w);
    else if (c == "ucinewgame") cmd_ucinewgame();
    else if (c == "position") {
        apply_pending_loads();
        cmd_position(w);
    } else if (c == "go") cmd_go(w);
    else if (c == "quit") return 1;
    // "stop" and "ponderhit" with no search running, "debug", "register" and unknown words:
    // nothing to do.
    return quit_requested;
}

}  // namespace

int uci_spin_value(const std::string& text, int min, int max, int* value) {
    const char* s = text.c_str();
    const char* p = s;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p != '\0') return 0;
    long long v = std::strtoll(s, nullptr, 10);  // saturates at the long long range
    if (v < min) v = min;
    if (v > max) v = max;
    *value = static_cast<int>(v);
    return 1;
}

int uci_check_value(const std::string& text, int* value) {
    const std::string t = lower(text);
    if (t == "true") *value = 1;
    else if (t == "false") *value = 0;
    else return 0;
    return 1;
}

std::string uci_score_text(int score) {
    if (shown_as_mate(score)) return "mate " + std::to_string(moves_to_mate(score));
    return "cp " + std::to_string(score);
}

void uci_loop() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Ends the console prompt's line, so that the first protocol line starts a line of its own.
    std::printf("\n");
    hash_mb = hash_table_mb();
    bitbase_cache_mb = settings.egbb_cache_size;
    void (*const previous_writer)(int) = thinking_line_writer;
    thinking_line_writer = write_thinking_line;
    book_line_writer = say_uci_book_line;
    previous_observer = root_search_observer;
    root_search_observer = observe_root_search;
    root_move_observer = report_root_move;
    poll_input_waiting = poll_during_search;
    set_search_threads(settings.threads);
    cmd_uci();
    // The books and the bitbase library before the first command: no search waits for them.
    apply_pending_loads();

    std::string line;
    while (next_line(line)) {
        if (run_line(line)) break;
    }
    // The end of input or "quit": the search hooks and the helper threads go with the loop.
    set_search_threads(1);
    poll_input_waiting = input_available;
    thinking_line_writer = previous_writer;
    book_line_writer = print_book_line;
    root_search_observer = previous_observer;
    root_move_observer = nullptr;
}
