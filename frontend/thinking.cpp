/*
 * Prints the search's progress as one row of text, read from the search's global state at the
 * moment of the call. The console writer decides whether there is a row and which sign the score
 * gets, then leaves the printing to write_thinking_fields.
 */
#include "frontend/thinking.h"

#include <cstdio>

#include "board/moveline.h"
#include "board/position.h"
#include "frontend/movetext.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

void write_thinking_fields(int shown_score, bool blank_at_end) {
    std::printf("%d %d %d %lld", iteration_depth, shown_score, clock_elapsed(start_time) / 10, searched_nodes());
    // The line as far as it can be played: a stale tail is not shown (the row itself stays).
    const int length = legal_line_length(pv[0], pv_length[0] < MAX_PLY ? pv_length[0] : MAX_PLY);
    for (int j = 0; j < length; j++) {
        char text[THINKING_MOVE_SIZE];
        thinking_move_text(pv[0][j], text);
        // A move with empty text is skipped together with its blank.
        if (*text) std::printf(" %s", text);
    }
    std::printf(blank_at_end ? " \n" : "\n");
    end_if_output_failed();
}

void write_console_thinking_line(int score) {
    if (pv_length[0] <= 0) return;
    write_thinking_fields(search_limits.mode == MODE_PONDER ? -score : score, true);
}
