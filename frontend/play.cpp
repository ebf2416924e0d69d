/*
 * Plays a move given as squares and type by finding it among the generated ones, and feeds a fresh
 * move list to the result check.
 */
#include "frontend/play.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/result.h"

int history_has_room() { return pos.hply < GAME_HISTORY_LIMIT; }

int make_input_move(int from, int to, int type) {
    if (!history_has_room()) return 0;
    Move list[MAX_MOVES];
    pos.ply = 0;
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        // make_move's answer is passed on, so a refused move answers 0 too.
        if (m.from == from && m.to == to && m.type == type) return make_move(m.from, m.to, m.type, m.score);
    }
    return 0;
}

void announce_result() {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    check_game_result(count, list);
}
