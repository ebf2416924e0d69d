// think: iteration limits, single replies, the thinking line, tactics and determinism. The nodes
// of the fixed positions are recorded once, in the golden table (test_golden.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/clock.h"
#include "search/engine.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "test_search_support.h"
#include "frontend/bench_positions.h"

namespace {

class SearchThink : public ::testing::Test {
protected:
    void SetUp() override { prepare_search_state(1 << 18); }
    void TearDown() override {
        // An assertion that returns early must not leave the observer to later tests.
        root_search_observer = nullptr;
        // Set-up replaced the input poll with a stub that reports nothing waiting; this puts the
        // platform test back.
        restore_search_state();
    }

    // Fixed-depth think of the set-up position; the thinking lines are returned.
    std::string think_to(const char* position, int deepest, int mode = MODE_THINK, Move* move = nullptr,
                         int engine_side = EMPTY) {
        setup_position(position);
        search_limits.engine_side = engine_side;
        search_limits.mode = mode;
        search_limits.depth = deepest;
        testing::internal::CaptureStdout();
        const Move m = think();
        if (move) *move = m;
        return testing::internal::GetCapturedStdout();
    }
    static int final_score() { return iteration_score[iteration_depth + 1]; }
};

// Trailing newlines are skipped before the search for the line start. For "a\nb\n", end is 2 and
// start is 1, which gives "b"; empty text or bare newlines give "".
std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The fields of a thinking line: depth, score, centiseconds, nodes, then the moves.
struct Line {
    int depth, score, time;
    long long nodes;
    std::string moves;
};

Line parse(const std::string& line) {
    Line l{};
    int used = 0;
    // %n stores how many characters were read, so the moves begin at that offset. It is not
    // reached unless all four numbers match; used then stays 0 and the whole text lands in moves.
    std::sscanf(line.c_str(), "%d %d %d %lld %n", &l.depth, &l.score, &l.time, &l.nodes, &used);
    l.moves = line.substr(static_cast<std::size_t>(used));
    return l;
}

TEST_F(SearchThink, DepthCapFiveEndsWithIterationFive) {
    think_to("r3k2r/ppp2ppp/2n1bn2/3p4/3P4/2N1BN2/PPP2PPP/R3K2Rw--", 5);
    EXPECT_EQ(iteration_depth, 5);
}

// The last line the sink was handed, of the best line.
int sunk_lines;
int sunk_score;
int sunk_depth;
void sink(const SearchReport& report) {
    if (report.kind != REPORT_LINE) return;
    sunk_lines++;
    if (report.line_number > 1) return;
    sunk_score = report.score;
    sunk_depth = report.depth;
}

// The result a front end reads: the searched move, and the reply the main line expects, legal
// after it; no reply when the line ends with the move (a mate) or there is no move at all. Its
// score and depth are those of the last line the sink was handed; the hooks of the call hold for
// it alone.
TEST_F(SearchThink, ResultGivesTheMoveAndTheReplyTheLineExpects) {
    struct Case { const char* what; const char* position; bool reply; } cases[] = {
        {"middle game", "r3k2r/ppp2ppp/2n1bn2/3p4/3P4/2N1BN2/PPP2PPP/R3K2Rw--", true},
        {"mate in one", "7k/5Q2/6K1/8/8/8/8/8w--", false},
        {"no legal move", "k7/1Q6/1K6/8/8/8/8/8b--", false},
    };
    for (const Case& c : cases) {
        setup_position(c.position);
        SearchLimits limits;
        limits.depth = 4;
        SearchHooks hooks;
        hooks.report = sink;
        sunk_lines = sunk_score = sunk_depth = 0;
        testing::internal::CaptureStdout();
        const ThinkResult r = engine_search(limits, hooks);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what << ": the call's sink alone writes";
        EXPECT_EQ(thinking_line_writer, write_console_thinking_line) << c.what << ": the hook set before is back";
        EXPECT_EQ(r.source, MOVE_FROM_SEARCH) << c.what;
        EXPECT_EQ(is_empty_move(r.ponder), !c.reply) << c.what;
        EXPECT_EQ(r.score, sunk_score) << c.what;
        EXPECT_EQ(r.depth, sunk_depth) << c.what;
        if (is_empty_move(r.move)) {
            EXPECT_EQ(sunk_lines, 0) << c.what;
        } else {
            EXPECT_GT(sunk_lines, 0) << c.what;
        }
        if (!is_empty_move(r.move) && !c.reply) {
            EXPECT_EQ(moves_to_mate(r.score), 1) << c.what;
        }
        if (!c.reply) continue;
        const SearchReport report = search_report();
        EXPECT_EQ(report.depth, 4) << c.what;
        EXPECT_TRUE(r.move.from == report.line[0].from && r.move.to == report.line[0].to) << c.what;
        ASSERT_TRUE(make_move(r.move.from, r.move.to, r.move.type, r.move.score)) << c.what;
        EXPECT_TRUE(make_move(r.ponder.from, r.ponder.to, r.ponder.type, r.ponder.score)) << c.what << ": legal reply";
        take_back();
        take_back();
    }
}

TEST_F(SearchThink, RootWithoutLegalMovesAnswersTheEmptyMove) {
    // Black is checkmated in the first position and stalemated in the second; both must give the
    // same empty answer and print nothing.
    for (const char* position : {"k7/1Q6/1K6/8/8/8/8/8b--", "k7/2Q5/1K6/8/8/8/8/8b--"}) {
        // Filled with ones so that the zeros checked below must come from think.
        Move m{1, 1, 1, 1};
        const std::string printed = think_to(position, 5, MODE_THINK, &m);
        EXPECT_EQ(m.from, 0);
        EXPECT_EQ(m.to, 0);
        EXPECT_EQ(printed, "");
    }
}

TEST_F(SearchThink, SingleReplyStopsAfterIterationFourOnlyWhenThinking) {
    const char* single = "k7/8/8/8/8/8/6q1/7Kw--";  // only Kxg2
    struct Case { int mode, last_iteration; } cases[] = {
        {MODE_THINK, 4}, {MODE_PONDER, 9}, {MODE_ANALYZE, 9},
    };
    for (const Case& c : cases) {
        Move m{};
        think_to(single, 9, c.mode, &m);
        EXPECT_EQ(iteration_depth, c.last_iteration) << "mode " << c.mode;
        // Squares count from a8 = 0 along the ranks down to h1 = 63, so 54 is g2 (6 * 8 + 6).
        EXPECT_EQ(m.from, 63);
        EXPECT_EQ(m.to, 54);
    }
}

TEST_F(SearchThink, PonderLinesShowTheScoreReversed) {
    const char* position = "4k3/8/8/8/8/8/4PPPP/R3K3w--";
    const Line thinking = parse(last_line(think_to(position, 3, MODE_THINK, nullptr, WHITE)));
    const Line pondering = parse(last_line(think_to(position, 3, MODE_PONDER, nullptr, WHITE)));
    // A score near zero would make the sign test below weak: 0 equals -0.
    ASSERT_GT(thinking.score, 300);
    EXPECT_EQ(pondering.score, -thinking.score);
    EXPECT_EQ(pondering.moves, thinking.moves);
    // Equal node counts show that the two modes search the same tree and differ just in the
    // printed sign.
    EXPECT_EQ(pondering.nodes, thinking.nodes);
}

TEST_F(SearchThink, ThinkingLineWritesMovesByKindAndVariant) {
    // Each line is played from its position: the text shows the legal start of it only.
    const char* castles = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2RwKQkq-";
    struct Case {
        const char* variant;
        const char* position;
        Move moves[3];
        int length;
        const char* text;
    } cases[] = {
        {"normal", castles, {{60, 62, MOVE_CASTLE, 0}, {12, 28, MOVE_DOUBLE, 0}}, 2, "e1g1 e7e5 "},
        {"fischerandom", castles, {{60, 62, MOVE_CASTLE, 0}, {4, 2, MOVE_CASTLE, 0}}, 2, "O-O O-O-O "},
        {"fischerandom", "4k3/P7/8/8/8/8/8/4K3w--", {{8, 0, MOVE_PROMO_N, 0}}, 1, "a7a8=n "},
        {"normal", "8/4P3/k7/8/8/8/3p4/7Kw--", {{12, 4, MOVE_PROMO_Q, 0}, {51, 59, MOVE_PROMO_R, 0}}, 2,
         "e7e8=q d2d1=r "},
        // The line ends at an empty move, and before a move that is not legal where it stands.
        {"normal", START_POSITION, {{52, 36, MOVE_DOUBLE, 0}, {0, 0, 0, 0}, {1, 18, MOVE_NORMAL, 0}}, 3, "e2e4 "},
        {"normal", START_POSITION, {{52, 36, MOVE_DOUBLE, 0}, {52, 36, MOVE_DOUBLE, 0}, {1, 18, MOVE_NORMAL, 0}}, 3,
         "e2e4 "},
    };
    for (const Case& c : cases) {
        // The variant decides how castling is written: the same move 60 to 62 prints as e1g1 in
        // one case and O-O in another.
        std::snprintf(pos.variant, sizeof pos.variant, "%s", c.variant);
        setup_position(c.position);
        clear_ordering_tables();
        for (int j = 0; j < c.length; j++) pv[0][j] = c.moves[j];
        pv_length[0] = c.length;
        iteration_depth = 7;
        // Larger than 32 bits can hold, so a narrowed node count would show up in the printed
        // line.
        nodes = 123456789012LL;
        search_limits.mode = MODE_THINK;
        start_time = read_clock();
        testing::internal::CaptureStdout();
        print_thinking_line(-42);
        const Line line = parse(testing::internal::GetCapturedStdout());
        EXPECT_EQ(line.depth, 7);
        EXPECT_EQ(line.score, -42);
        EXPECT_EQ(line.nodes, 123456789012LL);
        // Each move is followed by a space, and the newline is still there because this output did
        // not pass through last_line.
        EXPECT_EQ(line.moves, std::string(c.text) + "\n") << c.variant;
        // Moves played while writing the line must have been taken back.
        EXPECT_EQ(pos.hply, 0);
    }
}

// Plain minimax over all legal moves: the side to move mates within n moves.
bool mates_within(int n);

// True if the side to move is already mated, or if each legal reply still allows mate within n
// moves. With n = 0 a single legal reply refutes the mate.
bool every_reply_loses(int n) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int legal = 0;
    for (int i = 0; i < count; i++) {
        // A generated move may be illegal; make_move then returns false and there is nothing to
        // take back.
        if (!make_move(list[i].from, list[i].to, list[i].type, 0)) continue;
        legal++;
        const bool lost = n > 0 && mates_within(n);
        // Undone before the result is tested, so the early return also leaves the position as it
        // was.
        take_back();
        if (!lost) return false;
    }
    // Reached with no legal move, this separates mate from stalemate, which does not count as a
    // loss.
    return legal > 0 || in_check(pos.side);
}

// One move that leaves the opponent without a defence is enough. Call it with n of at least 1: 0
// would still accept an immediate mate.
bool mates_within(int n) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; i++) {
        if (!make_move(list[i].from, list[i].to, list[i].type, 0)) continue;
        const bool mate = every_reply_loses(n - 1);
        take_back();
        if (mate) return true;
    }
    return false;
}

TEST_F(SearchThink, MatesAreFoundWithTheirExactScore) {
    // A mate in n moves takes 2n - 1 plies, and the score is MATE less that number: 3 plies for
    // mate in 2, 5 for mate in 3.
    struct Case { const char* what; const char* position; int moves, deepest, score; } cases[] = {
        {"mate in 2", "7k/8/5K2/8/8/8/8/R7w--", 2, 5, MATE - 3},
        {"mate in 3", "r5rk/5p1p/5R2/4B3/8/8/7P/7Kw--", 3, 7, MATE - 5},
    };
    for (const Case& c : cases) {
        setup_position(c.position);
        // Proves the distance is exact: mate is forced in this many moves and not in one fewer.
        ASSERT_TRUE(mates_within(c.moves) && !mates_within(c.moves - 1)) << c.what;
        const std::string printed = think_to(c.position, c.deepest);
        EXPECT_EQ(final_score(), c.score) << c.what;
        const Line line = parse(last_line(printed));
        EXPECT_EQ(line.score, c.score) << c.what;
    }
}

TEST_F(SearchThink, BenchPositionIsAMateInSeven) {
    // As the bench runs it: the default table, the engine playing White.
    prepare_search_state(838860);
    think_to(BENCH_POSITION, 15, MODE_THINK, nullptr, WHITE);
    // Seven moves are 2 * 7 - 1 = 13 plies.
    EXPECT_EQ(final_score(), MATE - 13);
    EXPECT_EQ(pv[0][0].from, 15);  // h7xg7
    EXPECT_EQ(pv[0][0].to, 14);
}

TEST_F(SearchThink, SameSearchAfterASetUpGivesTheSameTree) {
    const char* position = TEST_POSITIONS[4];
    const std::string first = think_to(position, 6);
    // Copied now because the second search overwrites the global count.
    const long long first_nodes = nodes;
    const int first_score = final_score();
    const Line first_line = parse(last_line(first));
    // think_to sets the position up again; anything carried over from the first search could
    // change the tree and the counts.
    const std::string second = think_to(position, 6);
    EXPECT_EQ(nodes, first_nodes);
    EXPECT_EQ(final_score(), first_score);
    const Line second_line = parse(last_line(second));
    EXPECT_EQ(second_line.moves, first_line.moves);
    EXPECT_EQ(second_line.nodes, first_line.nodes);
    // Guards against a tree so small that equal counts would mean little.
    EXPECT_GT(first_nodes, 1000);
}

TEST_F(SearchThink, SearchStaysInsideTheGameHistory) {
    // Knight shuffles fill the history; the search then has fewer records left than its depth.
    const Move shuffle[4] = {{62, 45, MOVE_NORMAL, 0}, {6, 21, MOVE_NORMAL, 0}, {45, 62, MOVE_NORMAL, 0},
                             {21, 6, MOVE_NORMAL, 0}};
    struct Case { int hply; int has_move; } cases[] = {
        {MAX_HISTORY - 60, 1}, {MAX_HISTORY - 2, 1}, {MAX_HISTORY - 1, 0},
    };
    for (const Case& c : cases) {
        setup_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-");
        pos.ply = 0;
        // Four shuffle moves bring the knights home again, so the cycle can repeat until the
        // history has the wanted length.
        for (int i = 0; pos.hply < c.hply; i++) {
            const Move& m = shuffle[i % 4];
            ASSERT_TRUE(make_move(m.from, m.to, m.type, 0)) << pos.hply;
        }
        // think_to would set the position up afresh and lose this history, so the limits are
        // filled in here.
        search_limits.mode = MODE_THINK;
        search_limits.depth = 6;
        testing::internal::CaptureStdout();
        const Move m = think();
        testing::internal::GetCapturedStdout();
        // The search must take back all it played, even when it starts near the end of the
        // history.
        EXPECT_EQ(pos.hply, c.hply);
        EXPECT_EQ(m.from != 0 || m.to != 0, c.has_move == 1) << c.hply;
    }
    // Puts the full ply limit back, so that a value left from the nearly full history does not
    // reach later tests.
    search_ply_limit = DEEPEST_PLY;
}

struct RootSearch {
    int depth, alpha, beta, score;
};
// The observer is a plain function without a context argument, so its records are kept at
// namespace scope.
std::vector<RootSearch> root_searches;

void record_root_search(int depth, int alpha, int beta, int score) {
    root_searches.push_back({depth, alpha, beta, score});
}

// Every window follows from the one before: a fail low lowers alpha to the result - 200, then to
// -32767; a fail high raises beta likewise; a result inside opens the next depth at +-100.
TEST_F(SearchThink, AspirationWindowsFollowTheResults) {
    root_search_observer = record_root_search;
    // Totals over all positions; they show at the end that the failure branches really ran.
    int fail_lows = 0, fail_highs = 0, second_failures = 0;
    for (const char* position : TEST_POSITIONS) {
        root_searches.clear();
        think_to(position, 6);
        ASSERT_FALSE(root_searches.empty());
        EXPECT_EQ(root_searches[0].alpha, -MATE);
        EXPECT_EQ(root_searches[0].beta, MATE);
        // Failures on each side since the last result inside its window.
        int lows = 0, highs = 0;
        for (std::size_t i = 1; i < root_searches.size(); i++) {
            const RootSearch& before = root_searches[i - 1];
            const RootSearch& now = root_searches[i];
            // A result equal to alpha also counts as a fail low. Example: a score of 40 opens -60
            // to 140; a result of -80 then moves alpha to -280 and keeps beta at 140, and a
            // further fail low moves alpha to -MATE.
            if (before.score <= before.alpha) {
                lows++;
                fail_lows++;
                // Adds one when the count reaches exactly 2, so a third failure on the same side
                // is not counted again.
                second_failures += lows == 2;
                EXPECT_EQ(now.depth, before.depth);
                EXPECT_EQ(now.alpha, lows == 1 ? before.score - 200 : -MATE);
                EXPECT_EQ(now.beta, before.beta);
            } else if (before.score >= before.beta) {
                highs++;
                fail_highs++;
                second_failures += highs == 2;
                EXPECT_EQ(now.depth, before.depth);
                EXPECT_EQ(now.beta, highs == 1 ? before.score + 200 : MATE);
                EXPECT_EQ(now.alpha, before.alpha);
            } else {
                // The next depth starts with fresh counts, so its first failure widens by 200
                // again instead of opening that side fully.
                lows = highs = 0;
                EXPECT_EQ(now.depth, before.depth + 1);
                EXPECT_EQ(now.alpha, before.score - 100);
                EXPECT_EQ(now.beta, before.score + 100);
            }
        }
    }
    // The positions exercise both kinds of failure and at least one repeated failure.
    EXPECT_GT(fail_lows, 0);
    EXPECT_GT(fail_highs, 0);
    EXPECT_GT(second_failures, 0);
}

}  // namespace
