// Move ordering: the killer, mate-killer and history tables the generator reads, the
// triangular principal-variation table, next-move selection and the updates made when a
// move raises alpha or cuts off. think clears everything here at its start.
#pragma once

#include "board/movegen.h"
#include "board/position.h"

// Past this maximum the whole history table is halved.
constexpr int HISTORY_LIMIT = SCORE_HISTORY_MAX;

extern Move killer1[MAX_PLY];      // newest quiet move that cut off at this ply
extern Move killer2[MAX_PLY];      // the previous killer1 of this ply
extern Move mate_killer[MAX_PLY];  // last move of any kind that cut off with a mate score
extern int history_score[64][64];  // [from][to]: sum of whole-ply depths at which it raised alpha
extern int history_max;            // largest history entry since the last clear or halving
extern int follow_pv;              // 1 while the node lies on the previous iteration's main line

// Row ply: best line from the node at that ply, from column ply. Row 0 is the main line;
// the hint command reads pv[0][0]. Zeroed by think; pv_length is never cleared.
extern Move pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];  // one past the last valid column of each row

// Zeroes history, history_max, the three killer tables and pv (not pv_length), and hands the
// tables to the move generator.
void clear_ordering_tables();

// Gives the previous iteration's move at this ply its bonus; follow_pv says whether it was there.
void sort_pv(int count, Move* list);
// Gives the hash move its bonus; the empty move matches nothing.
void add_hash_move_bonus(int count, Move* list, const Move& hash_move);
// Brings the highest score of positions i..count-1 to i (earliest of equals), swapping two records.
void select_move(Move* list, int i, int count);

// select_move over one list whose scores no longer change, with a copy of the scores beside the
// list so that each scan reads the scores alone; picks exactly what select_move would.
struct MovePicker {
    int score[MAX_MOVES];

    MovePicker(const Move* list, int count) {
        for (int j = 0; j < count; j++) score[j] = list[j].score;
    }

    void select(Move* list, int i, int count) {
        int b = i;
        int best = score[i];
        for (int j = i + 1; j < count; j++) {
            const int s = score[j];
            b = s > best ? j : b;
            best = s > best ? s : best;
        }
        if (b != i) {
            const Move kept = list[i];
            list[i] = list[b];
            list[b] = kept;
            score[b] = score[i];
            score[i] = best;
        }
    }
};

// pv[ply] = move followed by the child's line.
void update_pv(const Move& move);

// A move raised alpha at this depth (quarter plies): history credit, halving past the limit.
void note_alpha_raised(const Move& move, int depth);
// A move reached beta with score; call after the move is taken back.
void note_cutoff(const Move& move, int score);
