// Move ordering: selection, bonuses, PV table and the cutoff and improvement updates.
#include <gtest/gtest.h>

#include <vector>

#include "search/ordering.h"
#include "test_search_support.h"

namespace {

class SearchOrdering : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state(1024);
        for (int s = 0; s < 64; s++) pos.piece[s] = pos.color[s] = EMPTY;
        pos.ply = 4;
        clear_ordering_tables();
    }
    void TearDown() override { restore_search_state(); }
};

// The picker's rule in its plainest form: the highest score of i..count-1 to i, the earliest of
// equals, by one swap.
void select_plainly(Move* list, int i, int count) {
    int best = i;
    for (int j = i + 1; j < count; j++)
        if (list[j].score > list[best].score) best = j;
    if (best != i) {
        const Move kept = list[i];
        list[i] = list[best];
        list[best] = kept;
    }
}

TEST_F(SearchOrdering, PickTakesEarliestOfEqualHighestAndSwapsOnlyTwo) {
    Move list[] = {{1, 2, 1, 5}, {3, 4, 1, 9}, {5, 6, 1, 7}, {7, 8, 1, 9}, {9, 10, 1, 1}};
    MovePicker picker;
    picker.pick(list, 0, 5, -1);
    EXPECT_EQ(list[0].from, 3);
    EXPECT_EQ(list[1].from, 1);  // the displaced move took the winner's place
    EXPECT_EQ(list[2].from, 5);
    EXPECT_EQ(list[3].from, 7);
    picker.pick(list, 1, 5, -1);
    EXPECT_EQ(list[1].from, 7);
    EXPECT_EQ(list[3].from, 1);
    picker.pick(list, 2, 5, -1);
    picker.pick(list, 3, 5, -1);
    picker.pick(list, 4, 5, -1);  // last position: nothing to scan
    EXPECT_EQ(list[4].from, 9);
}

TEST_F(SearchOrdering, PickerPicksWhatSelectWouldWithOrWithoutAKnownTop) {
    // Lists with many equal scores (where the swaps decide the order), of every length up to a
    // full one, with the lowest and highest scores a later pick may see, and with a bonused move
    // at every place.
    const int scores[] = {MovePicker::LOWEST_SCORE, -100, 0, 200, MovePicker::HIGHEST_SCORE};
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; round++) {
        const int count = 1 + static_cast<int>(next() % (round < 200 ? 12 : MAX_MOVES));
        Move expected[MAX_MOVES], list[MAX_MOVES];
        for (int j = 0; j < count; j++)
            expected[j] = Move{j & 63, j >> 6, MOVE_NORMAL, scores[next() % 5]};
        const int top = round % 3 == 0 ? -1 : static_cast<int>(next() % count);
        if (top >= 0) expected[top].score += HASH_MOVE_BONUS;
        for (int j = 0; j < count; j++) list[j] = expected[j];
        MovePicker picker;
        for (int i = 0; i < count; i++) {
            select_plainly(expected, i, count);
            picker.pick(list, i, count, round % 2 ? top : -1);
            ASSERT_EQ(list[i].from + 64 * list[i].to, expected[i].from + 64 * expected[i].to)
                << "round " << round << " pick " << i;
        }
    }
}

TEST_F(SearchOrdering, InCheckTheAnswersAloneComeUpAsAmongAllMoves) {
    // Random lists and answer squares: whenever the answers are kept alone, the picker brings
    // them up in the order it gives them in the whole list, passing over the others; with two
    // equal answer scores the list stays as it was.
    unsigned seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int reduced = 0, whole = 0;
    for (int round = 0; round < 600; round++) {
        const int count = 1 + static_cast<int>(next() % 48);
        Move all[MAX_MOVES], kept[MAX_MOVES];
        for (int j = 0; j < count; j++)
            all[j] = Move{static_cast<int>(next() % 64), static_cast<int>(next() % 64), MOVE_NORMAL,
                          static_cast<int>(next() % (round % 2 ? 8 : 4000))};
        Bitboard evasions = 0;
        for (int k = 0; k < 6; k++) evasions |= Bitboard{1} << (next() % 64);
        for (int j = 0; j < count; j++) kept[j] = all[j];
        const int n = keep_only_evasions(kept, count, evasions);
        std::vector<int> expected;  // from + 64 * to of the answers, as picked from the whole list
        MovePicker whole_picker;
        for (int i = 0; i < count; i++) {
            whole_picker.pick(all, i, count, -1);
            if ((evasions >> all[i].to) & 1) expected.push_back(all[i].from + 64 * all[i].to);
        }
        if (n == count) {
            whole++;
            continue;
        }
        reduced++;
        ASSERT_EQ(n, static_cast<int>(expected.size())) << "round " << round;
        MovePicker picker;
        for (int i = 0; i < n; i++) {
            picker.pick(kept, i, n, -1);
            ASSERT_EQ(kept[i].from + 64 * kept[i].to, expected[i]) << "round " << round << " pick " << i;
        }
    }
    EXPECT_GT(reduced, 50);
    EXPECT_GT(whole, 50);
}

TEST_F(SearchOrdering, EvasionsStayWholeOnEqualAnswerScoresOnly) {
    const Bitboard answers = Bitboard{1} << 20 | Bitboard{1} << 21;
    struct Case {
        const char* what;
        int to[3], score[3];
        int kept;
    } cases[] = {
        {"two answers scoring apart", {20, 9, 21}, {5, 5, 6}, 2},
        {"two answers scoring the same", {20, 9, 21}, {5, 7, 5}, 3},
        {"no answer", {8, 9, 10}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        Move list[3];
        for (int j = 0; j < 3; j++) list[j] = Move{j, c.to[j], MOVE_NORMAL, c.score[j]};
        EXPECT_EQ(keep_only_evasions(list, 3, answers), c.kept) << c.what;
        if (c.kept == 2) {
            EXPECT_EQ(list[0].to, 20) << c.what;
            EXPECT_EQ(list[1].to, 21) << c.what;
        }
        if (c.kept == 3) {
            EXPECT_EQ(list[1].to, 9) << c.what;  // untouched
        }
    }
}

TEST_F(SearchOrdering, HashAndPvBonuses) {
    // A list of up to three moves gets the hash move's bonus, then the previous main line's (with
    // follow_pv set before): each lands on the first move of the same squares, answers its index
    // (-1 for none), and a missing main-line move stops the following.
    const Move none = NO_MOVE;
    struct Case {
        const char* what;
        int count;
        Move list[3];
        Move hash, pv;
        int hash_index, pv_index;
        int scores[3];
        int follows;
    } const cases[] = {
        {"each on its own move", 3, {{10, 20, 1, 100}, {11, 21, 1, 200}, {12, 22, 1, 300}}, {12, 22, 1, 0},
         {11, 21, 1, 0}, 2, 1, {100, 200 + PV_MOVE_BONUS, 300 + HASH_MOVE_BONUS}, 1},
        {"both on one move, only the first match", 3, {{10, 20, 1, 100}, {11, 21, 1, 200}, {10, 20, 1, 300}},
         {10, 20, 1, 0}, {10, 20, 1, 0}, 0, 0, {100 + HASH_MOVE_BONUS + PV_MOVE_BONUS, 200, 300}, 1},
        {"neither move in the list", 3, {{10, 20, 1, 100}, {11, 21, 1, 200}, {12, 22, 1, 300}}, {13, 23, 1, 0},
         {13, 23, 1, 0}, -1, -1, {100, 200, 300}, 0},
        {"no hash move, missing main-line move", 2, {{10, 20, 1, 100}, {11, 21, 1, 200}, none}, none,
         {12, 22, 1, 0}, -1, -1, {100, 200, 0}, 0},
        // The empty move a8-a8 is no hash move, even beside a generated move of a8.
        {"empty hash move matches nothing", 2, {{0, 0, 1, 5}, {0, 8, 1, 6}, none}, Move{0, 0, 0, 0},
         {12, 22, 1, 0}, -1, -1, {5, 6, 0}, 0},
    };
    for (const Case& c : cases) {
        Move list[3];
        for (int i = 0; i < 3; i++) list[i] = c.list[i];
        pv[0][pos.ply] = c.pv;
        EXPECT_EQ(add_hash_move_bonus(c.count, list, c.hash), c.hash_index) << c.what;
        follow_pv = 1;
        EXPECT_EQ(sort_pv(c.count, list), c.pv_index) << c.what;
        for (int i = 0; i < c.count; i++) EXPECT_EQ(list[i].score, c.scores[i]) << c.what << ", move " << i;
        EXPECT_EQ(follow_pv, c.follows) << c.what;
    }
}

TEST_F(SearchOrdering, CutoffUpdatesOnlyQuietMovesAsKillers) {
    const Move old_killer{50, 42, MOVE_NORMAL, 0};
    struct Case {
        const char* what;
        Move move;
        int capture;  // a piece stands on the target in the restored position
        int score;
        int killer1_from, killer2_from, mate_from;
    } cases[] = {
        {"quiet", {57, 42, MOVE_NORMAL, 0}, 0, 40, 57, 50, 0},
        {"capture", {57, 42, MOVE_NORMAL, 0}, 1, 40, 50, 0, 0},
        {"promotion", {9, 1, MOVE_PROMO_Q, 0}, 0, 40, 50, 0, 0},
        {"under-promotion", {9, 1, MOVE_PROMO_N, 0}, 0, 40, 50, 0, 0},
        {"killer1 again", {50, 42, MOVE_NORMAL, 0}, 0, 40, 50, 0, 0},
        {"capture mating", {57, 42, MOVE_NORMAL, 0}, 1, MATE - 7, 50, 0, 57},
        {"quiet mating", {57, 42, MOVE_NORMAL, 0}, 0, MATE - 7, 50, 0, 57},
        {"castling", {60, 62, MOVE_CASTLE, 0}, 0, 40, 60, 50, 0},
    };
    for (const Case& c : cases) {
        clear_ordering_tables();
        killer1[pos.ply] = old_killer;
        pos.piece[c.move.to] = c.capture ? KNIGHT : EMPTY;
        note_cutoff(c.move, c.score);
        EXPECT_EQ(killer1[pos.ply].from, c.killer1_from) << c.what;
        EXPECT_EQ(killer2[pos.ply].from, c.killer2_from) << c.what;
        EXPECT_EQ(mate_killer[pos.ply].from, c.mate_from) << c.what;
        pos.piece[c.move.to] = EMPTY;
    }
}

TEST_F(SearchOrdering, HistoryAddsWholePliesAndTracksMaximum) {
    note_alpha_raised(Move{1, 2, 1, 0}, 11);  // 2 whole plies
    note_alpha_raised(Move{1, 2, 1, 0}, 4);
    note_alpha_raised(Move{3, 4, 1, 0}, 3);   // below one ply: nothing
    EXPECT_EQ(history_score[1][2], 3);
    EXPECT_EQ(history_score[3][4], 0);
    EXPECT_EQ(history_max, 3);
}

TEST_F(SearchOrdering, HistoryHalvesEverythingPastTheLimit) {
    history_score[1][2] = 1999999;
    history_score[5][6] = 7;
    history_score[63][63] = 1;
    history_max = 1999999;
    note_alpha_raised(Move{1, 2, 1, 0}, 8);
    EXPECT_EQ(history_max, 1000000);
    EXPECT_EQ(history_score[1][2], 1000000);
    EXPECT_EQ(history_score[5][6], 3);
    EXPECT_EQ(history_score[63][63], 0);

    history_score[1][2] = 1999998;
    history_max = 1999998;
    note_alpha_raised(Move{1, 2, 1, 0}, 8);  // exactly 2000000: not above the limit
    EXPECT_EQ(history_max, 2000000);
}

TEST_F(SearchOrdering, UpdatePvCopiesTheChildLine) {
    pos.ply = 2;
    pv_length[3] = 5;
    pv[3][3] = Move{1, 2, 1, 0};
    pv[3][4] = Move{3, 4, 1, 0};
    update_pv(Move{5, 6, 1, 0});
    EXPECT_EQ(pv_length[2], 5);
    EXPECT_EQ(pv[2][2].from, 5);
    EXPECT_EQ(pv[2][3].from, 1);
    EXPECT_EQ(pv[2][4].from, 3);
    // A child that stopped before setting its length leaves a shorter stale value.
    pv_length[3] = 3;
    update_pv(Move{7, 8, 1, 0});
    EXPECT_EQ(pv_length[2], 3);
}

TEST_F(SearchOrdering, ClearingZeroesTablesButNotPvLength) {
    killer1[3] = killer2[3] = mate_killer[3] = Move{1, 2, 1, 4};
    history_score[8][9] = 5;
    history_max = 5;
    pv[0][0] = Move{1, 2, 1, 4};
    pv_length[0] = 7;
    clear_ordering_tables();
    EXPECT_EQ(killer1[3].from, 0);
    EXPECT_EQ(killer2[3].to, 0);
    EXPECT_EQ(mate_killer[3].type, 0);
    EXPECT_EQ(history_score[8][9], 0);
    EXPECT_EQ(history_max, 0);
    EXPECT_EQ(pv[0][0].from, 0);
    EXPECT_EQ(pv_length[0], 7);
}

}  // namespace
