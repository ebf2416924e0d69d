#include "search/timecontrol.h"

#include <cstring>

#include "board/position.h"
#include "search/clock.h"
#include "search/input.h"
#include "search/think.h"

int search_mode;
int max_depth;
int time_budget;
int time_soft;
int time_extend;
int time_hard;
int start_time;
long long nodes;
int poll_interval = POLL_NODES;
int stop_flag;
int time_checks_enabled;
int computer_side = EMPTY;
int stopped_by_input;

int (*poll_input_waiting)() = input_available;
int (*poll_read_line)(char* buf, int size) = read_input_line;

namespace {

constexpr int LINE_SIZE = 256;  // pieces of at most 255 characters

// During analysis only "exit" stops; every other line is read and dropped here.
void poll_analysis_input() {
    char line[LINE_SIZE];
    if (!poll_read_line(line, LINE_SIZE)) {
        // End of input: nobody is left to send "exit".
        stop_flag = 1;
        return;
    }
    const char* word = line;
    while (*word == ' ' || *word == '\t') word++;
    std::size_t length = std::strcspn(word, " \t\r\n");
    if (length == 4 && std::strncmp(word, "exit", 4) == 0) stop_flag = 1;
}

}  // namespace

void check_time(int alpha) {
    const int elapsed = clock_elapsed(start_time);
    switch (search_mode) {
    case MODE_THINK:
        if (!time_checks_enabled) return;
        if (poll_input_waiting()) {
            stop_flag = 1;
            computer_side = EMPTY;
            stopped_by_input = 1;
        } else if (elapsed >= time_hard) {
            stop_flag = 1;
        } else if (elapsed > time_extend && alpha + EXTEND_SCORE_DROP >= iteration_score[iteration_depth]) {
            stop_flag = 1;
        }
        return;
    case MODE_PONDER:
        if (poll_input_waiting()) {
            stop_flag = 1;
            stopped_by_input = 1;
        }
        return;
    case MODE_ANALYZE:
        if (poll_input_waiting()) poll_analysis_input();
        else if (elapsed >= time_hard) stop_flag = 1;
        return;
    default:
        return;
    }
}

void reset_computer_side() { computer_side = EMPTY; }
