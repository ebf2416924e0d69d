#include "frontend/xboard.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/moveline.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/config.h"
#include "book/bitbases.h"
#include "book/book.h"
#include "book/message.h"
#include "book/rebel.h"
#include "frontend/lines.h"
#include "frontend/movetext.h"
#include "frontend/numbers.h"
#include "frontend/operations.h"
#include "frontend/options.h"
#include "frontend/output.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/thinking.h"
#include "frontend/timeallot.h"
#include "search/engine.h"

int computer_side = EMPTY;
int ponder;
int ponder_pending;

void reset_computer_side() { computer_side = EMPTY; }
void reset_ponder_pending() { ponder_pending = 0; }

namespace {


enum { KEEP_GOING, LEAVE_LOOP };

char line[LINE_SIZE];
char command[LINE_SIZE];  // the last command word; a line of blanks leaves it in place

// Numbers of commands that came without them keep their previous values.
int ping_number;

// The clock as the GUI last gave it: "level", "st", "sd" and "time" write it; the engine's move
// reads its limits from it.
ClockState clock_state;
// The clock "level" set (-1: none) and its base, for a GUI that sends no "time": "new" starts the
// clock there again, and each move of the engine runs it (run_own_clock).
int level_clock_ms = -1;
int level_base_ms;

// Analysis mode: the engine analyses until "exit", starting again after every line that changes
// the position. analysis_due: an analysis search is to run; analysis_finished: the last one ran
// to its depth, so harmless traffic need not start another.
int analyzing;
int analysis_due;
int analysis_finished;

// The line an analysis stopped for, carried out next ("" when none); too_long: it was longer
// than any command and holds only its start; input_ended: the poll met the end of input.
struct KeptLine {
    char text[LINE_SIZE];
    int too_long;
    int input_ended;
} analysis_input;

// A line the analysis need not stop for: blank, or "." (the GUI asking for a status line).
bool analysis_ignores(const char* text) {
    const char* word = text;
    while (*word == ' ' || *word == '\t' || *word == '\r') word++;
    const std::size_t length = std::strcspn(word, " \t\r\n");
    return length == 0 || (length == 1 && word[0] == '.');
}

// "post" and "nopost": thinking lines for the engine's own, ponder and hint searches. Off at start,
// as the protocol has it; the analysis always posts.
int posting;

// Set when the engine is to move but cannot (no legal move, history full): it then waits for
// the next line instead of searching the same position again and again.
int engine_idle;

// The side the engine gave up because input stopped its search; harmless protocol traffic
// hands it back (a GUI pinging or updating clocks mid-think must not leave the engine mute).
int side_left_for_input = EMPTY;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Words after the command word.
const char* arguments(const char* text) {
    while (is_blank(*text)) ++text;
    while (*text && !is_blank(*text)) ++text;
    return text;
}

void new_game() {
    set_variant("normal");
    setup_position(START_POSITION);
    computer_side = BLACK;
    // A new game ends a fixed move time and a depth cap; the level's clock starts again.
    clock_state.move_time_ms = -1;
    clock_state.depth = 0;
    if (level_clock_ms >= 0) clock_state.own_ms = level_clock_ms;
}

// Seconds as a decimal number to milliseconds, rounded; 1 when text holds one.
int read_seconds(const char* text, long long* ms) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || !std::isfinite(seconds)) return 0;
    const double v = std::round(seconds * 1000.0);
    *ms = v < 0 ? 0 : v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<long long>(v);
    return 1;
}

// A level's base: minutes, or minutes:seconds.
int read_base(const char* text, long long* ms) {
    char* end = nullptr;
    const double minutes = std::strtod(text, &end);
    if (end == text || !std::isfinite(minutes)) return 0;
    long long seconds_ms = 0;
    if (*end == ':' && !read_seconds(end + 1, &seconds_ms)) return 0;
    const double v = std::round(minutes * 60000.0) + static_cast<double>(seconds_ms);
    *ms = v < 0 ? 0 : v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<long long>(v);
    return 1;
}

}  // namespace

SearchLimits xboard_move_limits() {
    ClockState c = clock_state;
    c.hply = pos.hply;
    c.engine_side = computer_side;
    SearchLimits l = allot_time(c);
    l.engine_side = computer_side;
    return l;
}

namespace {

// The limits of the search about to start and the number of legal moves, as a comment line GUIs
// pass over ("#").
void print_limits(const SearchLimits& l) {
    std::printf("# limits depth %d soft %d extend %d hard %d nodes %lld legal %d\n", l.depth, l.soft, l.extend, l.hard,
                l.nodes, legal_move_count());
}

// Mate scores as the protocol writes them: 100000 + N for a mate in N moves, -100000 - N for
// being mated in N.
constexpr int XBOARD_MATE_SCORE = 100000;

int xboard_score(int score) {
    if (!shown_as_mate(score)) return score;
    const int moves = moves_to_mate(score);
    return score > 0 ? XBOARD_MATE_SCORE + moves : -XBOARD_MATE_SCORE + moves;
}

bool thinking_shown() { return posting || engine_limits().mode == MODE_ANALYZE; }

// Lines that only repeat a proved mate wait for the search's end (searched() runs every search).
MateRepeats mate_repeats;

// "depth score centiseconds nodes pv", the moves one blank apart and nothing after the last.
void write_thinking(const SearchReport& report) {
    if (report.kind != REPORT_LINE || !thinking_shown() || report.line_length <= 0) return;
    const int score = report.score;
    const int shown = xboard_score(engine_limits().mode == MODE_PONDER ? -score : score);
    const std::string text = thinking_fields_text(report, shown, false);
    const auto write = [text] {
        std::fputs(text.c_str(), stdout);
        end_if_output_failed();
    };
    if (!mate_repeats.hold(score, std::to_string(shown) + thinking_moves_text(report), write)) write();
}

// A search's hooks: the thinking lines as xboard writes them, and the input poll given (empty:
// the platform's test).
SearchHooks xboard_hooks(int (*input_waiting)() = nullptr) {
    SearchHooks hooks;
    hooks.report = write_thinking;
    hooks.input_waiting = input_waiting;
    return hooks;
}

// One search of the loop, its held mate line written before anything else.
template <class Search>
ThinkResult searched(Search search) {
    mate_repeats.start();
    const ThinkResult r = search();
    mate_repeats.finish();
    return r;
}

// The book's "Book move" line is a thinking line too.
void write_book_line(BookLineKind kind, const char* text) {
    if (kind == BOOK_MOVE_LINE && !thinking_shown()) return;
    print_book_line(kind, text);
}

void write_engine_move(const Move& m) {
    if (const char* castling = chess960_castling_text(m)) {
        std::printf("move %s\n", castling);
        return;
    }
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    if (text[4] == ' ') text[4] = '\0';
    std::printf("move %s\n", text);
}

// The engine's own clock after its move of spent_ms (the next "time" puts it right): the time
// off, the increment on, and the base again once a control's moves are made.
void run_own_clock(int side, int spent_ms) {
    ClockState& c = clock_state;
    if (c.own_ms < 0) return;
    long long own = static_cast<long long>(c.own_ms) - spent_ms + c.increment_ms;
    const int made = (pos.hply + (side == WHITE ? 1 : 0)) / 2;
    if (c.moves_per_control > 0 && made % c.moves_per_control == 0) own += level_base_ms;
    c.own_ms = clamp_to_int(own < 0 ? 0 : own);
}

// The engine searches its move, makes it and writes it.
void engine_move() {
    Move fallback;
    if (!history_has_room() || !first_legal_move(&fallback)) {
        engine_idle = 1;
        return;
    }
    const int side_before = computer_side;
    const int started = read_clock();
    const SearchLimits limits = xboard_move_limits();
    print_limits(limits);
    const ThinkResult result = searched([&] { return think_legal_move(limits, xboard_hooks(), fallback); });
    const Move m = result.move;
    if (result.stopped_by_input) {
        // The line is the GUI's: the engine gives its side up until harmless input gives it back.
        computer_side = EMPTY;
        side_left_for_input = side_before;
    }
    if (!make_move(m.from, m.to, m.type, m.score)) {
        engine_idle = 1;
        return;
    }
    write_engine_move(m);
    run_own_clock(side_before, clock_elapsed(started));
    announce_result();
    ponder_pending = 1;
}

void ponder_once() {
    // Until the opponent moves; only a depth cap ends it early.
    ClockState c;
    c.infinite = true;
    c.depth = clock_state.depth;
    SearchLimits limits = allot_time(c);
    limits.mode = MODE_PONDER;
    limits.engine_side = computer_side;
    searched([&] { return engine_search(limits, xboard_hooks()); });
    ponder_pending = 0;
}

// Opponent's move from its squares and type; the result check runs in every case.
void input_move(int from, int to, int type) {
    if (!make_input_move(from, to, type)) std::printf("Illegal move: %s\n", command);
    announce_result();
}

void move_word() {
    Move m;
    const int shape = move_from_text(command, 0, &m);
    if (shape == WORD_NOT_A_MOVE) {
        std::printf("Error (unknown command): %s\n", command);
        announce_result();
        return;
    }
    if (shape == WORD_BAD_RANK) {
        std::printf("Illegal move: %s\n", command);
        announce_result();
        return;
    }
    input_move(m.from, m.to, m.type);
}

void castle_word(int king_side) {
    input_move(pos.king_square[pos.side], castle_target(pos.side, king_side), MOVE_CASTLE);
}

// A position no game can reach is refused and the game goes on as it was. The refusal names the
// position as the GUI wrote it (shown): pychess stops an analysis with an empty board and hides
// only the refusal that names it. halfmove_clock: the GUI's count of plies towards the
// fifty-move rule (none in edit mode).
void set_up_if_legal(const char* compact, const char* shown, int halfmove_clock = 0) {
    if (set_up_reachable(compact, settings.castling_notation, halfmove_clock) != SET_UP) {
        std::printf("tellusererror Illegal position: %s\n", shown);
        return;
    }
    computer_side = EMPTY;
}

// Edit mode: one letter per square ('1' empty), the colour of the pieces being placed.
int editing;
char edit_board[64];
int edit_colour = WHITE;

// The board of edit mode set up (castling rights as board/fen.h compact_from_board gives them);
// a refusal shows it as a FEN.
void finish_edit() {
    char compact[COMPACT_BOARD_SIZE];
    compact_from_board(edit_board, pos.side, variant_is("fischerandom"), compact);
    const std::size_t n = std::strlen(compact);
    // The edited board as a FEN for the refusal, runs of empty squares as digits.
    std::string shown;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char sq = edit_board[row * 8 + file];
            if (sq == '1') ++empty;
            if (sq == '1' && file < 7) continue;
            if (empty) shown += static_cast<char>('0' + empty);
            if (sq != '1') shown += sq;
            empty = 0;
        }
        if (row < 7) shown += '/';
    }
    shown += ' ';
    shown += compact[71];
    shown += ' ';
    shown.append(compact + 72, n - 73);
    shown += " -";
    set_up_if_legal(compact, shown.c_str());
}

// One line of edit mode; 0 when it is no edit command (edit mode has then ended).
int edit_line() {
    char word[LINE_SIZE];
    if (!first_word(line, word)) return 1;  // a blank line does nothing here either
    const char* p = word;
    const char c0 = p[0];
    if (std::strcmp(word, ".") == 0) {
        editing = 0;
        finish_edit();
        return 1;
    }
    if (std::strcmp(word, "#") == 0) {
        for (char& sq : edit_board) sq = '1';
        return 1;
    }
    if (std::strcmp(word, "c") == 0) {
        edit_colour = 1 - edit_colour;
        return 1;
    }
    const char* piece_letters = "PNBRQKX";
    const char upper = static_cast<char>(c0 >= 'a' && c0 <= 'z' ? c0 - 'a' + 'A' : c0);
    if (c0 != '\0' && std::strchr(piece_letters, upper) && p[1] >= 'a' && p[1] <= 'h' && p[2] >= '1' &&
        p[2] <= '8') {
        const int sq = square_from_text(p[1], p[2]);
        if (upper == 'X') edit_board[sq] = '1';
        else edit_board[sq] = edit_colour == WHITE ? upper : static_cast<char>(upper - 'A' + 'a');
        return 1;
    }
    // Anything else leaves edit mode with the position unchanged.
    editing = 0;
    return 0;
}

// ---- Engine options (frontend/options.h) in xboard's notation: announced by "feature option="
// after "protover", set by "option NAME=VALUE" ("option NAME" for a button).

void say(const std::string& text) { std::printf("telluser %s\n", text.c_str()); }

// "feature option=\"NAME -KIND ...\"": spin "VALUE MIN MAX", check "0|1", string, file and path
// "TEXT", combo the choices with a star before the current one.
void announce_option(const EngineOption& o) {
    static const char* const kinds[] = {"spin", "check", "string", "file", "path", "combo", "button"};
    std::string text = std::string(o.name) + " -" + kinds[o.kind];
    switch (o.kind) {
    case OPTION_SPIN:
        for (const int n : {option_number(o), o.min, o.max}) {
            text += ' ';
            text += std::to_string(n);
        }
        break;
    case OPTION_CHECK:
        text += option_number(o) ? " 1" : " 0";
        break;
    case OPTION_TEXT:
    case OPTION_FILE:
    case OPTION_PATH:
        text += ' ';
        text += option_text(o);
        break;
    case OPTION_COMBO: {
        const std::string now = option_text(o);
        const std::string choices = o.choices;
        const std::string separator = " /// ";
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = choices.find(separator, start);
            const std::string choice = choices.substr(start, end == std::string::npos ? end : end - start);
            text += start == 0 ? " " : separator;
            if (choice == now) text += '*';
            text += choice;
            if (end == std::string::npos) break;
            start = end + separator.size();
        }
        break;
    }
    case OPTION_BUTTON:
        break;
    }
    std::printf("feature option=\"%s\"\n", text.c_str());
}

// "option NAME=VALUE" or "option NAME".
void set_option_line(const char* args) {
    char text[LINE_SIZE];
    std::snprintf(text, sizeof text, "%s", args);
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
    char* name = text;
    while (*name == ' ' || *name == '\t') ++name;
    char* equals = std::strchr(name, '=');
    const char* value = "";
    if (equals) {
        *equals = '\0';
        value = equals + 1;
    }
    const EngineOption* o = find_option(name, OPTION_XBOARD);
    if (!o) {
        std::printf("Error (unknown option): %s\n", name);
        return;
    }
    int number = 0;
    if (read_option_value(*o, OPTION_XBOARD, value, &number) != VALUE_READ) {
        std::printf("Error (bad option value): %s=%s\n", name, value);
        return;
    }
    set_option(*o, number, value, say);
}

// The features after "feature myname=..."; the engine's options follow on lines of their own.
const char* const feature_words[] = {
    "ping=1", "setboard=1", "draw=0", "sigint=0", "sigterm=0", "variants=\"normal,nocastle,fischerandom\"",
    "colors=0", "ics=1", "analyze=1", "memory=1", "smp=1",
};

// ---- Command handlers: each gets the text after the command word.

int cmd_nothing(const char*) { return KEEP_GOING; }

// Features exist from version 2 on; an older front end gets none.
int cmd_protover(const char* args) {
    int version = 0;
    if (read_clamped_int(args, INT_MIN, INT_MAX, &version) && version < 2) return KEEP_GOING;
    std::printf("feature done=0\n");
    std::printf("feature myname=\"%s\"", engine_name);
    for (const char* word : feature_words) std::printf(" %s", word);
    std::printf("\n");
    for (int i = 0; i < engine_option_count; ++i)
        if (engine_options[i].protocols & OPTION_XBOARD) announce_option(engine_options[i]);
    std::printf("feature done=1\n");
    return KEEP_GOING;
}

int cmd_option(const char* args) {
    set_option_line(args);
    return KEEP_GOING;
}

// "memory N": the Hash option set to N MB, within its range.
int cmd_memory(const char* args) {
    const EngineOption& hash = *find_option("Hash", OPTION_XBOARD);
    int megabytes = 0;
    if (read_clamped_int(args, hash.min, hash.max, &megabytes)) set_option(hash, megabytes, "", say);
    return KEEP_GOING;
}

int cmd_post(const char*) {
    posting = 1;
    return KEEP_GOING;
}

int cmd_nopost(const char*) {
    posting = 0;
    return KEEP_GOING;
}

int cmd_new(const char*) {
    new_game();
    return KEEP_GOING;
}

int cmd_variant(const char* args) {
    char name[LINE_SIZE];
    if (first_word(args, name)) set_variant(name);
    return KEEP_GOING;
}

int cmd_quit(const char*) { return LEAVE_LOOP; }

int cmd_force(const char*) {
    computer_side = EMPTY;
    return KEEP_GOING;
}

int cmd_go(const char*) {
    computer_side = pos.side;
    return KEEP_GOING;
}

// "playother": the engine takes the side not to move and waits for the opponent's move.
int cmd_playother(const char*) {
    computer_side = 1 - pos.side;
    return KEEP_GOING;
}

int cmd_white(const char*) {
    set_side_to_move(WHITE);
    computer_side = BLACK;
    return KEEP_GOING;
}

int cmd_black(const char*) {
    set_side_to_move(BLACK);
    computer_side = WHITE;
    return KEEP_GOING;
}

// "level MPS BASE INC": moves per control, the base as minutes or minutes:seconds, the increment
// in seconds (a decimal number). The clock starts at the base; a fixed move time ends.
int cmd_level(const char* args) {
    int moves = 0;
    const char* rest = nullptr;
    if (!read_clamped_int(args, 0, INT_MAX, &moves, &rest)) return KEEP_GOING;
    const std::vector<std::string> words = split_words(rest);
    if (words.size() < 2) return KEEP_GOING;
    long long base_ms = 0;
    long long increment_ms = 0;
    if (!read_base(words[0].c_str(), &base_ms) || !read_seconds(words[1].c_str(), &increment_ms)) return KEEP_GOING;
    clock_state.moves_per_control = moves > 0 ? moves : 0;
    // "level 0 0 0" sets no clock at all.
    clock_state.own_ms = base_ms == 0 && increment_ms == 0 ? -1 : clamp_to_int(base_ms);
    clock_state.increment_ms = clamp_to_int(increment_ms);
    clock_state.move_time_ms = -1;
    level_clock_ms = clock_state.own_ms;
    level_base_ms = clamp_to_int(base_ms);
    return KEEP_GOING;
}

// "st N": N seconds (a decimal number) a move, until "level" or "new".
int cmd_st(const char* args) {
    long long ms = 0;
    if (!read_seconds(args, &ms)) return KEEP_GOING;
    clock_state.move_time_ms = clamp_to_int(ms);
    return KEEP_GOING;
}

// "sd N": at most N plies, until "new" or the next "sd".
int cmd_sd(const char* args) {
    read_clamped_int(args, 1, MAX_SEARCH_DEPTH, &clock_state.depth);
    return KEEP_GOING;
}

// "time N": the engine's clock in centiseconds.
int cmd_time(const char* args) {
    long long centiseconds = 0;
    if (!read_clamped(args, 0, INT_MAX, &centiseconds)) return KEEP_GOING;
    clock_state.own_ms = clamp_to_int(centiseconds * 10);
    return KEEP_GOING;
}

int cmd_ping(const char* args) {
    read_clamped_int(args, INT_MIN, INT_MAX, &ping_number);
    std::printf("pong %d\n", ping_number);
    return KEEP_GOING;
}

int cmd_setboard(const char* args) {
    // The first four fields, joined; those missing from the line count as "-".
    const std::vector<std::string> words = split_words(args);
    std::string compact;
    for (std::size_t i = 0; i < 4; ++i) compact += i < words.size() ? words[i] : "-";
    char shown[LINE_SIZE];
    std::snprintf(shown, sizeof shown, "%s", args);
    trim_line(shown);
    set_up_if_legal(compact.c_str(), shown, halfmove_clock_of_fen(args));
    return KEEP_GOING;
}

// "edit" mode: the board is built square by square and set up on "."; the side to move stays.
int cmd_edit(const char*) {
    for (int sq = 0; sq < 64; ++sq) {
        const int p = pos.piece[sq];
        edit_board[sq] = p == EMPTY ? '1' : "pnbrqk"[p];
        if (p != EMPTY && pos.color[sq] == WHITE) edit_board[sq] = static_cast<char>(edit_board[sq] - 'a' + 'A');
    }
    edit_colour = WHITE;
    editing = 1;
    return KEEP_GOING;
}

int cmd_hint(const char*) {
    // A hint is asked on the opponent's turn: the line that stops it costs the engine no side.
    ClockState c;
    c.move_time_ms = HINT_MS;
    SearchLimits limits = allot_time(c);
    limits.analysis = 1;  // a hint is the engine's best advice, whatever its level
    limits.engine_side = computer_side;
    searched([&] { return engine_search(limits, xboard_hooks()); });
    const Move m = search_report().line[0];
    // A book answer leaves the previous search's line, perhaps of another position.
    if (move_is_legal_here(m)) {
        char text[MOVE_TEXT_SIZE];
        move_text(m, text);
        if (text[4] == ' ') text[4] = '\0';
        std::printf("Hint: %s\n", text);
    }
    return KEEP_GOING;
}

int cmd_undo(const char*) {
    if (pos.hply > 0) take_back();
    return KEEP_GOING;
}

int cmd_remove(const char*) {
    if (pos.hply > 1) {
        take_back();
        take_back();
    }
    return KEEP_GOING;
}

int cmd_hard(const char*) {
    ponder = 1;
    return KEEP_GOING;
}

int cmd_easy(const char*) {
    ponder = 0;
    return KEEP_GOING;
}

// "cores N": the Threads option (which xboard does not list) set to N, within its range.
int cmd_cores(const char* args) {
    const EngineOption& threads = *find_option("Threads", 0);
    int count = 0;
    if (read_clamped_int(args, threads.min, threads.max, &count)) set_option(threads, count, "", say);
    return KEEP_GOING;
}

int cmd_analyze(const char*) {
    if (!analyzing && settings.limit_strength && settings.elo < LEVEL_ELO_TOP)
        std::printf("telluser analysis at full strength; UCI_LimitStrength holds for the engine's own moves\n");
    analyzing = 1;
    analysis_due = 1;
    computer_side = EMPTY;
    return KEEP_GOING;
}

int cmd_exit(const char*) {
    analyzing = 0;
    analysis_due = 0;
    return KEEP_GOING;
}

// No time limit and no depth cap but the deepest iteration; lines that arrive meanwhile stop it
// (all but "."), and the loop carries them out and starts again.
void analyse_once() {
    ClockState c;
    c.infinite = true;
    SearchLimits limits = allot_time(c);
    limits.mode = MODE_ANALYZE;
    limits.engine_side = computer_side;  // none: the engine plays no side while it analyses
    print_limits(limits);
    searched([&] { return engine_search(limits, xboard_hooks(poll_analysis_input)); });
    park_helpers();
    analysis_due = 0;
    analysis_finished = !search_report().stopping;
}

// "?": the engine's own search is already stopped by the line; its move is made, and the side it
// gave up to the input comes back as for any harmless line. At any other time: nothing.
int cmd_move_now(const char*) { return KEEP_GOING; }

int cmd_usermove(const char* args) {
    if (!first_word(args, command)) return KEEP_GOING;
    move_word();
    return KEEP_GOING;
}

int cmd_castle_short(const char*) {
    castle_word(1);
    return KEEP_GOING;
}

int cmd_castle_long(const char*) {
    castle_word(0);
    return KEEP_GOING;
}

struct Command {
    const char* word;
    int (*run)(const char* args);
    int harmless;  // leaves the game as it is, so a side given up to input comes back
};

// Matched in this order; a word matching none is read as a move.
const Command commands[] = {
    {"xboard", cmd_nothing, 1},
    {"protover", cmd_protover, 1},
    {"accepted", cmd_nothing, 1},
    {"rejected", cmd_nothing, 1},
    {"new", cmd_new, 0},
    {"variant", cmd_variant, 0},
    {"quit", cmd_quit, 0},
    {"random", cmd_nothing, 1},
    {"force", cmd_force, 0},
    {"go", cmd_go, 0},
    {"white", cmd_white, 0},
    {"black", cmd_black, 0},
    {"playother", cmd_playother, 0},
    {"level", cmd_level, 1},
    {"st", cmd_st, 1},
    {"sd", cmd_sd, 1},
    {"time", cmd_time, 1},
    {"otim", cmd_nothing, 1},
    {"ping", cmd_ping, 1},
    {"result", cmd_force, 0},
    {"?", cmd_move_now, 1},
    {".", cmd_nothing, 1},
    {"exit", cmd_exit, 1},
    {"usermove", cmd_usermove, 0},
    {"setboard", cmd_setboard, 0},
    {"edit", cmd_edit, 0},
    {"hint", cmd_hint, 1},
    {"bk", cmd_nothing, 1},
    {"undo", cmd_undo, 0},
    {"remove", cmd_remove, 0},
    {"hard", cmd_hard, 1},
    {"easy", cmd_easy, 1},
    {"cores", cmd_cores, 1},
    {"post", cmd_post, 1},
    {"nopost", cmd_nopost, 1},
    {"analyze", cmd_analyze, 0},
    {"name", cmd_nothing, 1},
    {"rating", cmd_nothing, 1},
    {"ics", cmd_nothing, 1},
    {"computer", cmd_nothing, 1},
    {"option", cmd_option, 1},
    {"memory", cmd_memory, 1},
    {"O-O", cmd_castle_short, 0},
    {"O-O-O", cmd_castle_long, 0},
};

// Carries out one input line; LEAVE_LOOP on "quit".
int run_line() {
    // Helpers still unwinding from the last search are done before a command changes anything.
    park_helpers();
    trim_line(line);
    // Options sent in a row load the books and the bitbases once, before the next other line
    // (none for "quit": nothing would use them).
    const auto starts_with_word = [](const char* text, const char* word) {
        const std::size_t n = std::strlen(word);
        return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || is_blank(text[n]));
    };
    if (!starts_with_word(line, "option") && !starts_with_word(line, "quit")) apply_due_loads(say);
    if (editing && edit_line()) {
        // The analysis waits for the end of the edit, then takes up the new position.
        if (analyzing) analysis_due = 1;
        return KEEP_GOING;
    }
    // A blank line (spaces, tabs, NULs) does nothing.
    if (!first_word(line, command)) return KEEP_GOING;
    const Command* found = nullptr;
    for (const Command& c : commands) {
        if (std::strcmp(command, c.word) == 0) {
            found = &c;
            break;
        }
    }
    // Input stopped the engine's own search: harmless traffic gives the side back.
    if (side_left_for_input != EMPTY) {
        if (found && found->harmless && computer_side == EMPTY) computer_side = side_left_for_input;
        side_left_for_input = EMPTY;
    }
    int status = KEEP_GOING;
    if (found) status = found->run(arguments(line));
    else move_word();
    if (analyzing) {
        // The engine plays no side while it analyses; a finished analysis waits for a change.
        computer_side = EMPTY;
        if (!found || !found->harmless || !analysis_finished) analysis_due = 1;
    }
    return status;
}

// The next line: one the analysis stopped for, else one read from the input. 0 at end of input.
// A line longer than any command is refused whole with one error line and then counts as blank.
int next_line() {
    int read = LINE_READ;
    if (analysis_input.text[0]) {
        std::memcpy(line, analysis_input.text, sizeof line);
        analysis_input.text[0] = '\0';
        if (analysis_input.too_long) read = LINE_TOO_LONG;
        analysis_input.too_long = 0;
    } else {
        if (analysis_input.input_ended) return 0;
        read = read_input_line(line, LINE_SIZE);
        if (read == LINE_END_OF_INPUT) return 0;
    }
    if (read == LINE_TOO_LONG) {
        char word[LINE_SIZE] = "";
        first_word(line, word);
        std::printf("Error (line too long): %s\n", word);
        line[0] = '\0';
    }
    return 1;
}

}  // namespace

int poll_analysis_input() {
    if (!input_available()) return 0;
    char text[LINE_SIZE];
    const int read = read_input_line(text, LINE_SIZE);
    if (read == LINE_END_OF_INPUT) {
        // Nobody is left to read the analysis.
        analysis_input.input_ended = 1;
        return 1;
    }
    if (read == LINE_READ && analysis_ignores(text)) return 0;
    std::memcpy(analysis_input.text, text, sizeof analysis_input.text);
    analysis_input.too_long = read == LINE_TOO_LONG;
    return 1;
}

int xboard_execute(const char* text) {
    std::snprintf(line, sizeof line, "%s", text);
    return run_line() == LEAVE_LOOP;
}

void xboard_loop() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The console's prompt is still on its line: end it, so the GUI reads the next line whole.
    std::printf("\n");
    set_search_threads(settings.threads);
    new_game();
    book_line_writer = write_book_line;
    mark_loads_due();
    apply_due_loads(say);

    for (;;) {
        end_if_output_failed();
        if (computer_side == pos.side && !engine_idle) {
            engine_move();
            continue;
        }
        if (computer_side != EMPTY && ponder && ponder_pending) {
            ponder_once();
            continue;
        }
        if (analyzing && analysis_due && !editing) {
            analyse_once();
            continue;
        }
        if (!next_line()) break;
        engine_idle = 0;
        if (run_line() == LEAVE_LOOP) break;
    }
    book_line_writer = print_book_line;
    // The helper threads go with the loop.
    set_search_threads(1);
}
