// The alpha-beta (principal-variation) search over the one Position.
#pragma once

#include "search/timecontrol.h"

#include "board/position.h"
#include "search/engine.h"
#include "search/thread_state.h"

// Depth is counted in quarter plies.
constexpr int ONE_PLY = 4;

// Deepest ply at which a node still looks at moves; deeper nodes evaluate. think lowers it
// when the game history would otherwise run out of records.
constexpr int DEEPEST_PLY = 98;
// search_ply_limit, null_depth, sel_depth and root_move_allowed: search/thread_state.h.

// Counts a node: ++nodes, and whether it is time to poll: the count is a multiple of
// poll_interval, or the clock says so. No division and no clock reading per node: one unsigned
// compare while the count lies before the next multiple of the step, within the step.
inline bool count_node_and_poll_due() {
    const long long n = ++nodes;
    if (static_cast<unsigned long long>(poll_before - n) < static_cast<unsigned long long>(poll_span)) [[likely]]
        return false;
    const int step = poll_step;
    const long long rest = step > 0 ? n % step : 1;
    poll_before = n - rest + step - 1;
    poll_span = step > 0 ? step - 1 : 0;
    return rest == 0 && clock_poll_due(n);
}

// Fail-soft score of the current position from the side to move's view. null_ok: a null move
// may be tried here. At ply 0 it fills pv row 0 and prints the thinking line.
int search(int alpha, int beta, int depth, int null_ok);

// Men on the board, kings included.
int men_on_board();
// A bitbase score seen from the root: mates further away score less.
int bitbase_score_from_root(int score);
// Extension in quarter plies of the move just made (history[hply - 1]); material: material_sum()
// after it.
int move_extension(int gives_check, int mate_threat, int pv_node, int material);
// Whether the bitbases are worth asking below the root: few enough men, and the ply weighed
// against the remaining depth, the last move and the library's load type.
int bitbase_probe_due(int depth);
// Plies a null move at this depth takes off, by the material on the board.
int null_move_reduction(int depth, int material);
// Sum of both colours' pawn and piece material.
int material_sum();
