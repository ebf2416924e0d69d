#include "board/perft.h"

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"

std::uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    // The last half-move only needs the number of legal moves, not the positions after them.
    if (depth == 1) return static_cast<std::uint64_t>(legal_move_count());
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    // One check test for the node instead of one per move.
    const int checked = in_check(pos.side);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        if (!make_move_knowing_check(m.from, m.to, m.type, m.score, checked)) continue;
        total += perft(depth - 1);
        take_back();
    }
    return total;
}
