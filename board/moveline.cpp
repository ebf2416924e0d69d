#include "board/moveline.h"

#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// Makes the move when the position has it among its generated moves and it is legal.
int make_listed_move(const Move& move) {
    if (is_empty_move(move) || pos.hply + 1 >= MAX_HISTORY || pos.ply + 1 >= MAX_PLY) return 0;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        if (m.from == move.from && m.to == move.to && m.type == move.type) return make_move(m.from, m.to, m.type, m.score);
    }
    return 0;
}

}  // namespace

int legal_line_length(const Move* line, int length) {
    int made = 0;
    while (made < length && make_listed_move(line[made])) ++made;
    for (int i = 0; i < made; ++i) take_back();
    return made;
}
