// The thinking line as the console and the xboard protocol write it, and the rule every protocol
// keeps for the lines of a proved mate.
#pragma once

#include <functional>
#include <string>

#include "search/engine.h"

// "depth score centiseconds nodes" and the report's main line as far as it can be played
// (thinking_move_text, one blank between fields); blank_at_end: one more before the line end,
// as the console has always written it.
void write_thinking_fields(const SearchReport& report, int shown_score, bool blank_at_end);
// The same line as text, with its line end.
std::string thinking_fields_text(const SearchReport& report, int shown_score, bool blank_at_end);
// The main line's moves of that line, each after a blank.
std::string thinking_moves_text(const SearchReport& report);

// The console's thinking line (the root score as the engine's side sees it while pondering;
// nothing without a main line); write_console_report, the console's sink, writes it for each
// new main line.
void write_console_thinking_line(const SearchReport& report, int score);
void write_console_report(const SearchReport& report);

// Once a mate is proved each deeper iteration finds it again. With one line (MultiPV 1), a line
// that only repeats the last mate said, the same score and moves at a new depth, is held back;
// the deepest held one is written once, when the search ends. With several lines they take
// turns, and each says its own. One per protocol; start() before a search, finish() after it.
class MateRepeats {
public:
    void start();
    // Whether the line is held back. said: its score and moves as the protocol writes them;
    // write: writes the line as it stands now, kept when it is held. A line not held replaces
    // the one held before, and a mate's is the last mate said.
    bool hold(int score, const std::string& said, std::function<void()> write);
    // Writes the line held back, if any.
    void finish();

private:
    std::string last_mate_said_;
    std::function<void()> held_;
};
