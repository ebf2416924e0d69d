#include "frontend/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "board/config.h"
#include "book/bitbases.h"
#include "book/rebel.h"
#include "frontend/movetext.h"
#include "frontend/play.h"
#include "frontend/startup.h"
#include "frontend/timeallot.h"
#include "search/ordering.h"
#include "search/think.h"
#include "search/timecontrol.h"

int ponder;
int ponder_pending;
int moves_per_control;
int increment_ms;
int own_time_ms;
int moves_to_go;

void reset_ponder_pending() { ponder_pending = 0; }

namespace {

constexpr int LINE_SIZE = 256;  // lines are read in pieces of at most 255 characters
constexpr char START_POSITION[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";

enum { KEEP_GOING, LEAVE_LOOP };

char line[LINE_SIZE];
char command[LINE_SIZE];  // the last command word; a line of blanks leaves it in place

// Numbers of commands that came without them keep their previous values.
int ping_number;

// Set when the engine is to move but cannot (no legal move, history full): it then waits for
// the next line instead of searching the same position again and again.
int engine_idle;

// The side the engine gave up because input stopped its search; harmless protocol traffic
// hands it back (a GUI pinging or updating clocks mid-think must not leave the engine mute).
int side_left_for_input = EMPTY;

// Words after the command word.
const char* arguments(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    while (*text && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') ++text;
    return text;
}

int variant_is(const char* name) { return std::strcmp(pos.variant, name) == 0; }

void set_variant(const char* name) {
    std::snprintf(pos.variant, VARIANT_SIZE, "%s", name);
}

void new_game() {
    set_variant("normal");
    setup_position(START_POSITION);
    computer_side = BLACK;
}

// Changes the side to move and keeps the key in step with it.
void set_side_to_move(int s) {
    if (pos.side == s) return;
    pos.hash ^= zobrist_side[pos.side] ^ zobrist_side[s];
    pos.side = s;
}

void write_engine_move(const Move& m) {
    if (variant_is("fischerandom") && m.type == MOVE_CASTLE) {
        if (m.to == 6 || m.to == 62) {
            std::printf("move O-O\n");
            return;
        }
        if (m.to == 2 || m.to == 58) {
            std::printf("move O-O-O\n");
            return;
        }
    }
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    std::printf("move %s\n", text);
}

// The engine searches its move, makes it and writes it.
void engine_move() {
    Move fallback;
    if (!history_has_room() || !first_legal_move(&fallback)) {
        engine_idle = 1;
        return;
    }
    const int side_before = computer_side;
    search_mode = MODE_THINK;
    Move m = think();
    if (stopped_by_input || computer_side == EMPTY) side_left_for_input = side_before;
    if (is_empty_move(m)) m = fallback;
    if (!make_move(m.from, m.to, m.type, m.score)) {
        engine_idle = 1;
        return;
    }
    write_engine_move(m);
    announce_result();
    ponder_pending = 1;
}

void ponder_once() {
    search_mode = MODE_PONDER;
    think();
    ponder_pending = 0;
}

// Opponent's move from its squares and type; the result check runs in every case.
void input_move(int from, int to, int type) {
    if (!make_input_move(from, to, type)) std::printf("Illegal move: %s\n", command);
    announce_result();
}

void move_word() {
    int from = 0;
    int to = 0;
    const int shape = squares_from_word(command, &from, &to);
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
    int type = move_type_from_text(from, to, command);
    if (type == 0) type = MOVE_NORMAL;
    input_move(from, to, type);
}

void castle_word(int king_side) {
    input_move(pos.king_square[pos.side], castle_target(pos.side, king_side), MOVE_CASTLE);
}

// ---- Command handlers: each gets the text after the command word.

int cmd_nothing(const char*) { return KEEP_GOING; }

int cmd_protover(const char*) {
    std::printf("feature myname=\"%s\" ping=1 setboard=1 draw=0 sigint=0 sigterm=0 "
                "variants=\"normal,nocastle,fischerandom\" colors=0 ics=1\n",
                engine_name);
    std::printf("feature done=1\n");
    return KEEP_GOING;
}

int cmd_rejected(const char*) {
    std::printf("feature rejected\n");
    return KEEP_GOING;
}

int cmd_new(const char*) {
    new_game();
    return KEEP_GOING;
}

int cmd_variant(const char* args) {
    char name[LINE_SIZE];
    if (std::sscanf(args, "%255s", name) == 1) set_variant(name);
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

int cmd_level(const char* args) {
    int moves = 0;
    int increment = 0;
    char base[LINE_SIZE];
    const int read = std::sscanf(args, "%d %255s %d", &moves, base, &increment);
    if (read >= 1) moves_per_control = moves;
    if (read >= 3) increment_ms = clamp_to_int(increment * 1000LL);
    return KEEP_GOING;
}

int cmd_st(const char* args) {
    int seconds = 0;
    if (std::sscanf(args, "%d", &seconds) != 1) return KEEP_GOING;
    const int t = clamp_to_int(seconds * 1000LL);
    own_time_ms = t;
    set_search_limits(FULL_DEPTH, t);
    return KEEP_GOING;
}

int cmd_sd(const char* args) {
    int depth = 0;
    if (std::sscanf(args, "%d", &depth) != 1) return KEEP_GOING;
    if (depth > SD_MAX_DEPTH) depth = SD_MAX_DEPTH;
    if (depth < SD_MIN_DEPTH) depth = SD_MIN_DEPTH;
    set_search_limits(depth, NO_TIME_LIMIT);
    return KEEP_GOING;
}

int cmd_time(const char* args) {
    int centiseconds = 0;
    if (std::sscanf(args, "%d", &centiseconds) != 1) return KEEP_GOING;
    own_time_ms = clamp_to_int(centiseconds * 10LL);
    const TimeAllotment a = allot_time(own_time_ms, moves_per_control, increment_ms, pos.hply, computer_side);
    max_depth = a.max_depth;
    time_budget = a.budget;
    time_soft = a.soft;
    time_extend = a.extend;
    time_hard = a.hard;
    if (a.moves_to_go) moves_to_go = a.moves_to_go;
    return KEEP_GOING;
}

int cmd_ping(const char* args) {
    std::sscanf(args, "%d", &ping_number);
    std::printf("pong %d\n", ping_number);
    return KEEP_GOING;
}

int cmd_setboard(const char* args) {
    // Fields missing from the line count as "-".
    char field[4][LINE_SIZE] = {"-", "-", "-", "-"};
    std::sscanf(args, "%255s %255s %255s %255s", field[0], field[1], field[2], field[3]);
    char compact[4 * LINE_SIZE];
    std::snprintf(compact, sizeof compact, "%s%s%s%s", field[0], field[1], field[2], field[3]);
    setup_position(compact);
    computer_side = EMPTY;
    return KEEP_GOING;
}

int cmd_hint(const char*) {
    // A hint is asked on the opponent's turn: the move that stops it must not cost the
    // engine its side.
    const int side_before = computer_side;
    search_mode = MODE_THINK;
    set_search_limits(FULL_DEPTH, HINT_MS);
    think();
    const Move m = pv[0][0];
    computer_side = side_before;
    if (m.from != 0 || m.to != 0) {
        char text[MOVE_TEXT_SIZE];
        move_text(m, text);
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

int cmd_analyze(const char*) {
    if (time_budget == 0) time_budget = NO_TIME_LIMIT;
    max_depth = FULL_DEPTH;
    search_mode = MODE_ANALYZE;
    time_soft = time_extend = time_hard = time_budget;
    think();
    computer_side = EMPTY;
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
    {"rejected", cmd_rejected, 1},
    {"new", cmd_new, 0},
    {"variant", cmd_variant, 0},
    {"quit", cmd_quit, 0},
    {"random", cmd_nothing, 1},
    {"force", cmd_force, 0},
    {"go", cmd_go, 0},
    {"white", cmd_white, 0},
    {"black", cmd_black, 0},
    {"level", cmd_level, 1},
    {"st", cmd_st, 1},
    {"sd", cmd_sd, 1},
    {"time", cmd_time, 1},
    {"otim", cmd_nothing, 1},
    {"ping", cmd_ping, 1},
    {"result", cmd_force, 0},
    {"?", cmd_force, 0},
    {".", cmd_nothing, 1},
    {"exit", cmd_nothing, 1},
    {"setboard", cmd_setboard, 0},
    {"edit", cmd_nothing, 0},
    {"hint", cmd_hint, 1},
    {"bk", cmd_nothing, 1},
    {"undo", cmd_undo, 0},
    {"remove", cmd_remove, 0},
    {"hard", cmd_hard, 1},
    {"easy", cmd_easy, 1},
    {"post", cmd_nothing, 1},
    {"nopost", cmd_nothing, 1},
    {"analyze", cmd_analyze, 0},
    {"name", cmd_nothing, 1},
    {"rating", cmd_nothing, 1},
    {"ics", cmd_nothing, 1},
    {"computer", cmd_nothing, 1},
    {"O-O", cmd_castle_short, 0},
    {"O-O-O", cmd_castle_long, 0},
};

// Carries out one input line; LEAVE_LOOP on "quit".
int run_line() {
    std::sscanf(line, "%255s", command);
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
    if (!found) {
        move_word();
        return KEEP_GOING;
    }
    return found->run(arguments(line));
}

}  // namespace

int xboard_execute(const char* text) {
    std::snprintf(line, sizeof line, "%s", text);
    return run_line() == LEAVE_LOOP;
}

void xboard_loop() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("feature done=0\n");
    new_game();
    if (settings.use_book) load_book();
    load_bitbases();
    // Nothing has set the limits yet: give an engine move asked for now a few seconds. The
    // budget stays 0 so that "analyze" still runs without a time limit.
    if (max_depth == 0) {
        max_depth = FULL_DEPTH;
        time_soft = STARTUP_SOFT_MS;
        time_extend = STARTUP_EXTEND_MS;
        time_hard = STARTUP_HARD_MS;
    }

    for (;;) {
        if (computer_side == pos.side && !engine_idle) {
            engine_move();
            continue;
        }
        if (computer_side != EMPTY && ponder && ponder_pending) {
            ponder_once();
            continue;
        }
        if (!std::fgets(line, LINE_SIZE, stdin)) return;
        engine_idle = 0;
        // An empty line (also one ended CR LF) is skipped.
        if (line[0] == '\n' || (line[0] == '\r' && line[1] == '\n')) continue;
        if (run_line() == LEAVE_LOOP) return;
    }
}
