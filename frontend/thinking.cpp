/*
 * Turns a search report into the console's thinking line and holds back lines that only repeat a
 * proved mate. The text is built from the moves outward: moves, then counts in front, then the
 * write to stdout with its output check.
 */
#include "frontend/thinking.h"

#include <cstdio>

#include "board/moveline.h"
#include "board/position.h"
#include "frontend/movetext.h"
#include "frontend/output.h"
#include "search/engine.h"

std::string thinking_moves_text(const SearchReport& r) {
    std::string text;
    // The line as far as it can be played: a stale tail is not shown (the row itself stays).
    const int length = legal_line_length(r.line, r.line_length);
    for (int j = 0; j < length; j++) {
        char move[THINKING_MOVE_SIZE];
        thinking_move_text(r.line[j], move);
        // A move with no text is skipped whole, so it leaves no double blank.
        if (*move) text += std::string(" ") + move;
    }
    return text;
}

std::string thinking_fields_text(const SearchReport& r, int shown_score, bool blank_at_end) {
    char counts[80];
    // Milliseconds become centiseconds by integer division: 1239 ms shows as 123.
    std::snprintf(counts, sizeof counts, "%d %d %d %lld", r.depth, shown_score, r.time_ms / 10, r.nodes);
    return counts + thinking_moves_text(r) + (blank_at_end ? " \n" : "\n");
}

void write_thinking_fields(const SearchReport& report, int shown_score, bool blank_at_end) {
    std::fputs(thinking_fields_text(report, shown_score, blank_at_end).c_str(), stdout);
    end_if_output_failed();
}

void write_console_thinking_line(const SearchReport& report, int score) {
    if (report.line_length <= 0) return;
    write_thinking_fields(report, engine_limits().mode == MODE_PONDER ? -score : score, true);
}

void write_console_report(const SearchReport& report) {
    if (report.kind == REPORT_LINE) write_console_thinking_line(report, report.score);
}

void MateRepeats::start() {
    last_mate_said_.clear();
    held_ = nullptr;
}

bool MateRepeats::hold(int score, const std::string& said, std::function<void()> write) {
    if (multipv_lines == 1 && shown_as_mate(score)) {
        // Say depth 12 writes a mate, and depths 13 and 14 repeat it: 13 is held, 14 replaces it,
        // and finish() writes only 14.
        if (said == last_mate_said_) {
            held_ = std::move(write);
            return true;
        }
        last_mate_said_ = said;
    }
    held_ = nullptr;
    return false;
}

void MateRepeats::finish() {
    if (held_) held_();
    // Emptied after writing, so a second finish() writes nothing.
    held_ = nullptr;
}
