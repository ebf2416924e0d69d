// The calls the front ends make of a search (search/engine.h): stop and ponderhit from its input
// poll, the table cleared between searches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "board/config.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/moveline.h"
#include "search/engine.h"
#include "book/bitbases.h"
#include "search/hash.h"
#include "test_search_support.h"

namespace {

constexpr const char* MIDDLE_GAME = "r3k2r/ppp2ppp/2n1bn2/3p4/3P4/2N1BN2/PPP2PPP/R3K2Rw--";
// Polls before a test's poll gives up on the search it was given: far more than any call needs.
constexpr int GIVE_UP_POLLS = 2000000;

class EngineCalls : public ::testing::Test {
protected:
    void SetUp() override { prepare_search_state(1 << 18); }
    void TearDown() override { restore_search_state(); }
};

int polls;
int poll_of_call;  // the poll that makes the call

// A search without limits that the poll stops with engine_stop: no input is said to wait.
TEST_F(EngineCalls, StopEndsASearchWithoutLimitsAndItsMoveIsLegal) {
    setup_position(MIDDLE_GAME);
    SearchLimits limits;
    limits.mode = MODE_ANALYZE;
    SearchHooks hooks;
    polls = 0;
    poll_of_call = 50;
    hooks.input_waiting = [] {
        if (++polls == poll_of_call) engine_stop();
        return polls >= GIVE_UP_POLLS ? 1 : 0;
    };
    const ThinkResult r = engine_search(limits, hooks);
    EXPECT_EQ(polls, poll_of_call) << "the search ended at the poll that stopped it";
    EXPECT_FALSE(r.stopped_by_input);
    EXPECT_TRUE(move_is_legal_here(r.move));
    EXPECT_TRUE(search_report().stopping);
}

// A ponder search taken off ponder: it goes on as the engine's own move under the limits given,
// whose times count from the ponderhit, and ends by them; the input that stops a ponder search
// is then no longer asked for.
TEST_F(EngineCalls, PonderhitGivesThePonderSearchTheClockLimitsFromThen) {
    setup_position(MIDDLE_GAME);
    SearchLimits pondering;
    pondering.mode = MODE_PONDER;
    SearchHooks hooks;
    polls = 0;
    poll_of_call = 20;
    static int hit_at_ms;
    hooks.input_waiting = [] {
        if (++polls == poll_of_call) {
            SearchLimits clock;
            clock.soft = clock.extend = clock.hard = 30;
            hit_at_ms = search_report().time_ms;
            engine_ponderhit(clock);
            EXPECT_EQ(engine_limits().mode, MODE_THINK);
            EXPECT_EQ(engine_limits().hard, hit_at_ms + 30);
        }
        return polls >= GIVE_UP_POLLS ? 1 : 0;
    };
    const ThinkResult r = engine_search(pondering, hooks);
    EXPECT_GT(polls, poll_of_call);
    EXPECT_LT(polls, GIVE_UP_POLLS) << "the clock ended it";
    EXPECT_FALSE(r.stopped_by_input);
    EXPECT_GE(search_report().time_ms, hit_at_ms + 30);
    EXPECT_TRUE(move_is_legal_here(r.move));
}

// One sink hears the whole search: each root search (its depth, score, bound) and, within it,
// each root move in turn from 1 to the legal count, and the lines; the last root search is the
// result's, inside its window.
std::vector<SearchReport> heard;
TEST_F(EngineCalls, TheSinkHearsEveryRootSearchAndRootMove) {
    setup_position(MIDDLE_GAME);
    const int legal = legal_move_count();
    SearchLimits limits;
    limits.depth = 5;
    SearchHooks hooks;
    heard.clear();
    hooks.report = [](const SearchReport& r) { heard.push_back(r); };
    const ThinkResult result = engine_search(limits, hooks);
    int next_move = 1;
    int root_searches = 0;
    int lines = 0;
    const SearchReport* last_root_search = nullptr;
    for (const SearchReport& r : heard) {
        if (r.kind == REPORT_ROOT_MOVE) {
            EXPECT_EQ(r.move_number, next_move) << "depth " << r.depth;
            EXPECT_TRUE(move_is_legal_here(r.move));
            next_move++;
        } else if (r.kind == REPORT_ROOT_SEARCH) {
            EXPECT_EQ(next_move - 1, legal) << "every root move searched at depth " << r.depth;
            EXPECT_TRUE(r.bound == REPORT_EXACT || r.bound == REPORT_LOWER || r.bound == REPORT_UPPER);
            if (last_root_search) {
                EXPECT_GE(r.depth, last_root_search->depth);
            }
            last_root_search = &r;
            root_searches++;
            next_move = 1;
        } else {
            EXPECT_EQ(r.kind, REPORT_LINE);
            lines++;
        }
    }
    EXPECT_GE(root_searches, 5);
    EXPECT_GT(lines, 0);
    ASSERT_NE(last_root_search, nullptr);
    EXPECT_EQ(last_root_search->bound, REPORT_EXACT);
    EXPECT_EQ(last_root_search->depth, 5);
    EXPECT_EQ(last_root_search->score, result.score);
}

// A new game and a cleared table search as a fresh start does: the same nodes as the first
// search, not those of a search that finds its table filled.
TEST_F(EngineCalls, NewGameAndClearSearchLikeAFreshStart) {
    SearchLimits limits;
    limits.depth = 6;
    const auto nodes_of_search = [&] {
        engine_search(limits, SearchHooks{});
        return search_report().nodes;
    };
    // A set-up clears the table as well: the searches stand on a position set up once.
    setup_position(MIDDLE_GAME);
    const long long fresh = nodes_of_search();
    ASSERT_NE(nodes_of_search(), fresh) << "a filled table changes the tree";
    engine_new_game();
    EXPECT_EQ(nodes_of_search(), fresh);
    nodes_of_search();
    engine_clear();
    EXPECT_EQ(nodes_of_search(), fresh);
}

// The library of the build tree (build/egbb, beside tests/), when it is there.
std::string built_bitbases() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/')) + "/egbb/";
    return access((path + "egbbso.so").c_str(), R_OK) == 0 && access((path + "kqk.bvk").c_str(), R_OK) == 0 ? path
                                                                                                              : "";
}

// A move the root took for the library's answer says so; without the library the same move is
// the search's.
TEST_F(EngineCalls, ResultSaysWhenTheBitbasesGaveTheMove) {
    const std::string folder = built_bitbases();
    if (folder.empty()) GTEST_SKIP() << "no bitbase library and files in the build tree";
    const EngineSettings saved = settings;
    std::snprintf(settings.egbb_path, sizeof settings.egbb_path, "%s", folder.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    load_bitbases();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(bitbases_loaded, 1);
    SearchLimits limits;
    limits.depth = 4;
    setup_position("8/8/3k4/8/8/8/8/KQ6w--");
    const ThinkResult known = engine_search(limits, SearchHooks{});
    unload_bitbases();
    settings = saved;
    setup_position("8/8/3k4/8/8/8/8/KQ6w--");
    const ThinkResult searched = engine_search(limits, SearchHooks{});
    EXPECT_EQ(known.source, MOVE_FROM_BITBASES);
    EXPECT_TRUE(shown_as_mate(known.score));
    EXPECT_EQ(searched.source, MOVE_FROM_SEARCH);
}

}  // namespace
