/*
 * Keeps the tables that rank moves and uses them to score or narrow a generated move list. The
 * search's results flow in through note_alpha_raised, note_cutoff and update_pv, and the generator
 * reads the killers and history back through the pointers that clear_ordering_tables hands over.
 * The list helpers add bonuses for the hash move and the previous line's move, and
 * generate_in_check combines them for positions in check.
 */
#include "search/ordering.h"

#include <cstring>

#include "board/attack.h"
#include "board/movegen.h"
#include "search/hash.h"
#include "search/mate.h"

PER_THREAD Move killer1[MAX_PLY]{};
PER_THREAD Move killer2[MAX_PLY]{};
PER_THREAD Move mate_killer[MAX_PLY]{};
PER_THREAD int history_score[64][64];
PER_THREAD int history_max;
PER_THREAD int follow_pv;
PER_THREAD Move pv[MAX_PLY][MAX_PLY]{};
PER_THREAD int pv_length[MAX_PLY];

static inline bool same_squares(const Move& a, const Move& b) { return a.from == b.from && a.to == b.to; }

void clear_ordering_tables() {
    std::memset(history_score, 0, sizeof history_score);
    history_max = 0;
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(mate_killer, 0, sizeof mate_killer);
    std::memset(pv, 0, sizeof pv);
    // The generator reads these tables; the board knows them only through this hand-over.
    use_ordering_tables(mate_killer, killer1, killer2, history_score, MAX_PLY);
}

int sort_pv(int count, Move* list) {
    // Cleared first, so once a node's list lacks the previous line's move, the nodes below stop
    // following that line.
    follow_pv = 0;
    const Move& previous = pv[0][pos.ply];
    for (int i = 0; i < count; i++) {
        if (same_squares(list[i], previous)) {
            list[i].score += PV_MOVE_BONUS;
            follow_pv = 1;
            return i;
        }
    }
    return -1;
}

int add_hash_move_bonus(int count, Move* list, const Move& hash_move) {
    if (is_empty_move(hash_move)) return -1;
    for (int i = 0; i < count; i++) {
        if (same_squares(list[i], hash_move)) {
            list[i].score += HASH_MOVE_BONUS;
            return i;
        }
    }
    return -1;
}

int keep_only_evasions(Move* list, int count, Bitboard evasions) {
    int kept[MAX_MOVES];
    int n = 0;
    for (int j = 0; j < count; j++) {
        if (!may_evade(list[j], evasions)) continue;
        const int score = list[j].score;
        // Two kept moves with equal scores give the whole list back; nothing has been copied yet,
        // so its order and indexes still hold.
        for (int k = 0; k < n; k++)
            if (list[kept[k]].score == score) return count;
        kept[n++] = j;
    }
    // Forward copies: kept[k] >= k.
    for (int k = 0; k < n; k++) list[k] = list[kept[k]];
    return n;
}

bool scores_all_differ(const Move* list, int count) {
    for (int j = 1; j < count; j++)
        for (int k = 0; k < j; k++)
            if (list[k].score == list[j].score) return false;
    return true;
}

int generate_in_check(Move* list, Bitboard answers, bool answers_only, const Move& hash_move, int* top) {
    // The short list is used only off the previous line and when no two scores tie, hash bonus
    // included; otherwise everything is generated afresh.
    if (answers_only && !follow_pv) {
        const int count = generate_check_answers(list, answers);
        if (count >= 0) {
            *top = add_hash_move_bonus(count, list, hash_move);
            if (scores_all_differ(list, count)) return count;
        }
    }
    const int count = generate_moves(list);
    *top = add_hash_move_bonus(count, list, hash_move);
    if (follow_pv) {
        const int pv_index = sort_pv(count, list);
        if (*top < 0) *top = pv_index;
    }
    const int kept = keep_only_evasions(list, count, answers);
    // Dropping moves shifts the rest, so the index found before no longer points at its move.
    if (kept != count) *top = -1;
    return kept;
}

void update_pv(const Move& move) {
    const int ply = pos.ply;
    pv[ply][ply] = move;
    // The child at ply + 1 wrote its line into row ply + 1 from column ply + 1.
    for (int j = ply + 1; j < pv_length[ply + 1]; j++) pv[ply][j] = pv[ply + 1][j];
    // Lengths are end columns, not counts: at ply 2 with pv_length[3] = 5, columns 3 and 4 are
    // copied and row 2 also ends at 5.
    pv_length[ply] = pv_length[ply + 1];
}

void note_alpha_raised(const Move& move, int depth) {
    int& entry = history_score[move.from][move.to];
    // A depth of 10 adds 2; depths 0 to 3 add nothing.
    entry += depth >> 2;
    if (entry > history_max) history_max = entry;
    if (history_max > HISTORY_LIMIT) {
        // The maximum is halved with the entries, so it still bounds them.
        history_max /= 2;
        for (auto& row : history_score)
            for (int& value : row) value /= 2;
    }
}

void note_cutoff(const Move& move, int score) {
    const int ply = pos.ply;
    if (score > MATE_BOUND) {
        mate_killer[ply] = move;
        return;
    }
    // Killers are quiet moves only: the target is empty on the restored board (castling and
    // en passant included) and the move is no promotion.
    if (pos.piece[move.to] != EMPTY || is_promotion(move.type)) return;
    // Without this test a repeated cutoff would fill both slots with one move and lose the older
    // killer.
    if (same_squares(killer1[ply], move)) return;
    killer2[ply] = killer1[ply];
    killer1[ply] = move;
}
