#include "search/engine.h"

#include <climits>

#include "board/moveline.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

SearchReport search_report() {
    SearchReport r;
    r.depth = iteration_depth;
    r.seldepth = sel_depth;
    r.nodes = searched_nodes();
    r.time_ms = clock_elapsed(start_time);
    r.line = pv[0];
    r.line_length = pv_length[0] < 0 ? 0 : pv_length[0] < MAX_PLY ? pv_length[0] : MAX_PLY;
    r.line_number = multipv_line;
    r.line_held = multipv_output_held != 0;
    r.stopping = stop_flag != 0;
    return r;
}

int table_permille() { return hash_permille(); }

ThinkResult think_result() {
    ThinkResult r;
    r.move = think();
    r.ponder = NO_MOVE;
    r.source = think_answered_from_book ? MOVE_FROM_BOOK : MOVE_FROM_SEARCH;
    // The main line's reply, when the line starts with the move and both can be played.
    const Move& first = pv[0][0];
    if (r.source == MOVE_FROM_SEARCH && pv_length[0] > 1 && first.from == r.move.from && first.to == r.move.to &&
        first.type == r.move.type && legal_line_length(pv[0], 2) == 2)
        r.ponder = pv[0][1];
    return r;
}

Move root_table_move() {
    int bound = HASH_NONE;
    int null_ok = 1;
    Move move = NO_MOVE;
    probe_hash(INT_MAX, 0, INT_MAX, &bound, &move, &null_ok);
    return move;
}
