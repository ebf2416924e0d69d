// The UCI loop's shared ground: its lines (read whole, kept for after a search), their words,
// info strings, and the game that the position commands build, read as UCI_Chess960 says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace uci {

using Words = std::vector<std::string>;

Words split(const std::string& line);
std::string lower(std::string s);
// The words [begin, end) one blank apart.
std::string join(const Words& words, std::size_t begin, std::size_t end);

// One line from standard input without its line end; 0 at the end of input. A line longer than
// the longest taken is refused with an info string and reads as a blank line.
int read_line(std::string& out);
// The next line to carry out: a line kept during a search first, else read_line.
int next_line(std::string& out);
// Keeps a line read during a search for after it.
void keep_for_after_search(const std::string& line);

void info_string(const char* text, const std::string& detail);

// 1 when the current position is a Chess960 one.
int chess960_now();

// The UCI_Chess960 option, which decides how the next position command reads castling; a change
// makes that command set its position up afresh.
extern int chess960_option;
void set_chess960_option(int on);

// The word as a legal move of the position, made; 0 (position unchanged) otherwise.
int make_uci_move(const std::string& word);
// The start position, when no position command has set one up yet.
void ensure_position();
// "position startpos|fen ... [moves ...]": only the new moves when it extends the current game.
void cmd_position(const Words& w);
// The next position command sets its position up afresh (a new game).
void forget_game();

}  // namespace uci
