#include "frontend/uci_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/lines.h"
#include "frontend/movetext.h"
#include "frontend/operations.h"

namespace uci {

int chess960_option;

namespace {

// Longest line taken (a position with its whole game fits many times over); a longer one is
// read to its end and refused whole.
constexpr std::size_t MAX_LINE = 1 << 20;

std::deque<std::string> pending;  // lines read during a search, for after it

// The position command that set up the current position, for extending it.
std::string game_base;  // "startpos" or the FEN; empty when a full set-up is due
int game_chess960;
Words game_moves;  // moves made on top of game_base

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

}  // namespace

Words split(const std::string& line) { return split_words(line); }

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

int read_line(std::string& out) {
    const int read = read_line_from(stdin, out, MAX_LINE);
    if (read == LINE_END_OF_INPUT) return 0;
    if (read == LINE_TOO_LONG) {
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

void keep_for_after_search(const std::string& line) { pending.push_back(line); }

int chess960_now() { return variant_is("fischerandom"); }

void set_chess960_option(int on) {
    if (on != chess960_option) game_base.clear();  // the next position is read afresh
    chess960_option = on;
}

void forget_game() { game_base.clear(); }

int make_uci_move(const std::string& word) {
    if (word.size() < 4 || word.size() > 5) return 0;
    // The king taking its own rook is castling, in either mode.
    Move m;
    if (move_from_text(word.c_str(), word.size() == 4, &m) != WORD_SQUARES) return 0;
    return make_input_move(m.from, m.to, m.type);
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

}  // namespace uci
