#include "search/multipv.h"

#include <algorithm>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"

int multipv_lines = 1;
int multipv_line;
int multipv_output_held;

namespace {

// The windows: as think's, around each line's own score.
constexpr int LINE_WINDOW = 100;
constexpr int LINE_WIDENING = 200;

struct Line {
    int score = 0;
    int length = 0;
    Move move[MAX_PLY];
};

// The lines of the last finished iteration: each line's score opens its next window and its row
// leads its next search.
Line previous[MAX_LINES];
int previous_count;

// Root moves taken by the lines above the one being searched.
Move taken[MAX_LINES];
int taken_count;
int (*outer_allowed)(const Move& move);

bool same_move(const Move& a, const Move& b) { return a.from == b.from && a.to == b.to && a.type == b.type; }

int allowed_and_not_taken(const Move& move) {
    if (outer_allowed && !outer_allowed(move)) return 0;
    for (int i = 0; i < taken_count; ++i)
        if (same_move(taken[i], move)) return 0;
    return 1;
}

// Whether a legal root move is left for one more line.
bool root_move_left() {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        if (!allowed_and_not_taken(list[i])) continue;
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        take_back();
        return true;
    }
    return false;
}

void row_from_line(const Line& line) {
    std::memset(pv[0], 0, sizeof pv[0]);
    std::memcpy(pv[0], line.move, sizeof(Move) * line.length);
    pv_length[0] = line.length;
}

void line_from_row(Line& line, int score) {
    line.score = score;
    line.length = pv_length[0] > 0 ? (pv_length[0] < MAX_PLY ? pv_length[0] : MAX_PLY) : 1;
    std::memcpy(line.move, pv[0], sizeof(Move) * line.length);
}

// The aspiration loop of one line at one depth; answers its score, or what the stopped search
// left.
int search_one_line(int depth, int index) {
    int alpha = -MATE;
    int beta = MATE;
    if (index < previous_count) {
        alpha = previous[index].score - LINE_WINDOW;
        beta = previous[index].score + LINE_WINDOW;
    }
    int fail_low = 0;
    int fail_high = 0;
    for (;;) {
        follow_pv = 1;
        const int score = search(alpha, beta, ONE_PLY * depth, 1);
        if (root_search_observer) root_search_observer(depth, alpha, beta, score);
        if (stop_flag) return score;
        if (score <= alpha) {
            alpha = ++fail_low == 1 ? score - LINE_WIDENING : -MATE;
        } else if (score >= beta) {
            beta = ++fail_high == 1 ? score + LINE_WIDENING : MATE;
        } else {
            return score;
        }
    }
}

}  // namespace

void clear_lines() { previous_count = 0; }

int finished_lines() { return previous_count; }
int finished_line_score(int i) { return previous[i].score; }
Move finished_line_move(int i) { return previous[i].move[0]; }
void row_from_finished_line(int i) { row_from_line(previous[i]); }

int search_lines(int depth) {
    static Line found[MAX_LINES];
    int count = 0;
    int first_score = 0;
    outer_allowed = root_move_allowed;
    root_move_allowed = allowed_and_not_taken;
    taken_count = 0;
    const int wanted = multipv_lines < MAX_LINES ? multipv_lines : MAX_LINES;
    for (int i = 0; i < wanted && root_move_left(); ++i) {
        multipv_line = i + 1;
        multipv_output_held = i > 0;
        // The line's own row of the iteration before leads its search.
        if (i < previous_count) row_from_line(previous[i]);
        else if (i > 0) row_from_line(Line{});
        const int score = search_one_line(depth, i);
        if (i == 0) first_score = score;
        if (stop_flag) break;
        line_from_row(found[i], score);
        taken[taken_count++] = found[i].move[0];
        count++;
    }
    multipv_output_held = 0;
    root_move_allowed = outer_allowed;
    // Shown best first: a line searched later may have ended above one searched before it.
    int order[MAX_LINES];
    for (int i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order, order + count, [](int a, int b) { return found[a].score > found[b].score; });
    // Line 1 has written its thinking as it was searched: again only when another line leads now.
    for (int j = count > 0 && order[0] == 0 ? 1 : 0; j < count; ++j) {
        multipv_line = j + 1;
        row_from_line(found[order[j]]);
        print_thinking_line(found[order[j]].score);
    }
    multipv_line = 0;
    // Row 0 is the best line, for the move, the hint and the ponder move. The lines of the next
    // iteration start from this one's in the order they were searched.
    if (count > 0) row_from_line(found[order[0]]);
    if (!stop_flag) {
        for (int i = 0; i < count; ++i) previous[i] = found[i];
        previous_count = count;
    }
    return count > 0 ? found[0].score : first_score;
}
