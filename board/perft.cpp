#include "board/perft.h"

#include "board/makemove.h"
#include "board/movegen.h"

std::uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        total += depth == 1 ? 1 : perft(depth - 1);
        take_back();
    }
    return total;
}
