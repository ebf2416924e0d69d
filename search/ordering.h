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
// Answers its index, -1 when it is not in the list.
int sort_pv(int count, Move* list);
// Gives the hash move its bonus; the empty move matches nothing. Answers the index of the move
// that got it, -1 for none.
int add_hash_move_bonus(int count, Move* list, const Move& hash_move);
// Brings the highest score of positions i..count-1 to i (earliest of equals), swapping two records.
void select_move(Move* list, int i, int count);

// select_move over one list whose scores no longer change; picks exactly what select_move would.
// Many nodes stop after their first move: the first pick reads the list itself, or nothing when
// the caller knows the top move (a bonused one outscores every other); the later scans read a
// copy of the scores beside the list, made at the second pick.
struct MovePicker {
    int score[MAX_MOVES];
    bool copied = false;

    // top: the index of a move that scores above every other one, or -1 when none is known.
    void select_first(Move* list, int count, int top) {
        if (top < 0) {
            top = 0;
            int best = list[0].score;
            for (int j = 1; j < count; j++) {
                const int s = list[j].score;
                top = s > best ? j : top;
                best = s > best ? s : best;
            }
        }
        if (top != 0) {
            const Move kept = list[0];
            list[0] = list[top];
            list[top] = kept;
        }
    }

    void select(Move* list, int i, int count) {
        // The scores of i..count-1 are those of the list's records there.
        if (!copied) {
            for (int j = i; j < count; j++) score[j] = list[j].score;
            copied = true;
        }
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

    // The pick for position i of the loop over the list.
    void pick(Move* list, int i, int count, int top) {
        if (i == 0) select_first(list, count, top);
        else select(list, i, count);
    }
};

// pv[ply] = move followed by the child's line.
void update_pv(const Move& move);

// A move raised alpha at this depth (quarter plies): history credit, halving past the limit.
void note_alpha_raised(const Move& move, int depth);
// A move reached beta with score; call after the move is taken back.
void note_cutoff(const Move& move, int score);
