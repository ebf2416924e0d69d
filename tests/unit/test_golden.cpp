// The golden table: what the search and the evaluation compute, recorded once. Fixed-depth thinks
// of the bench and test positions (nodes and best move), the evaluation of the positions of
// seeded random walks and the node total of the command-line bench (the signature, in
// golden_signature.inc, which the end-to-end tests read too) must come out exactly as recorded;
// a faster board that moves one node or one score fails here. With BRENVIK_GOLDEN_PRINT set in
// the environment the tests print the values the current code computes, in the form of the tables
// below.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/bitbases.h"
#include "book/book.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "eval/trace.h"
#include "frontend/bench.h"
#include "frontend/bench_positions.h"
#include "frontend/thinking.h"
#include "frontend/settings.h"
#include "search/ordering.h"
#include "search/think.h"
#include "test_search_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

bool printing() { return std::getenv("BRENVIK_GOLDEN_PRINT") != nullptr; }

// Ordinary FEN of the current position (no move counters), for failure messages.
std::string fen_of_position() {
    std::string text;
    for (int row = 0; row < 8; ++row) {
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            const int sq = row * 8 + file;
            if (pos.piece[sq] == EMPTY) {
                ++gap;
                continue;
            }
            if (gap) text += static_cast<char>('0' + gap);
            gap = 0;
            const char letter = "pnbrqk"[pos.piece[sq]];
            text += pos.color[sq] == WHITE ? static_cast<char>(letter - 'a' + 'A') : letter;
        }
        if (gap) text += static_cast<char>('0' + gap);
        if (row < 7) text += '/';
    }
    text += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castle & CASTLE_WK) rights += 'K';
    if (pos.castle & CASTLE_WQ) rights += 'Q';
    if (pos.castle & CASTLE_BK) rights += 'k';
    if (pos.castle & CASTLE_BQ) rights += 'q';
    text += rights.empty() ? "-" : rights;
    text += ' ';
    if (pos.ep == NO_SQUARE) {
        text += '-';
    } else {
        text += static_cast<char>('a' + (pos.ep & 7));
        text += static_cast<char>('8' - (pos.ep >> 3));
    }
    return text;
}

// The program's default tables, as the search benchmark has them, so that its counts compare too.
const std::uint32_t GOLDEN_HASH_ENTRIES = hash_entries_from_mb(DEFAULT_HASH_MB);
const std::uint32_t GOLDEN_ECACHE_ENTRIES = ecache_entries_from_mb(DEFAULT_ECACHE_MB);

class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_search_state(GOLDEN_HASH_ENTRIES);
        saved_ecache = eval_cache.count;
        ASSERT_EQ(allocate_eval_cache(GOLDEN_ECACHE_ENTRIES), 1);
        // Neither the book nor bitbases may answer for the search.
        saved_book = book_loaded;
        book_loaded = 0;
        ASSERT_EQ(bitbases_loaded, 0);
    }
    void TearDown() override {
        book_loaded = saved_book;
        allocate_eval_cache(saved_ecache);
        restore_search_state();
    }
    std::uint32_t saved_ecache = 0;
    int saved_book = 0;
};

// ---------------------------------------------------------------------------------------------
// Fixed-depth thinks: depth limit 11 for the bench position (iterations 1 to 10), 8 for the test
// positions; the sanitizer build, some ten times slower, checks the shallower column.

struct Think {
    long long nodes;
    int from, to, type;
};

struct GoldenThink {
    const char* position;
    int depth;
    Think deep;
    int shallow_depth;
    Think shallow;
};

// clang-format off
const GoldenThink GOLDEN_THINKS[] = {
#include "golden_thinks.inc"
};
// clang-format on

Think think_at(const char* position, int depth) {
    setup_position(position);
    // The table keeps the depth limit of its recording: the iterations run below it.
    search_limits = SearchLimits{};
    search_limits.depth = depth - 1;
    testing::internal::CaptureStdout();
    const Move m = think();
    testing::internal::GetCapturedStdout();
    return Think{nodes, m.from, m.to, m.type};
}

TEST_F(Golden, FixedDepthThinksKeepTheirNodesAndMoves) {
    ASSERT_EQ(std::size(GOLDEN_THINKS), static_cast<std::size_t>(TEST_POSITION_COUNT + 1));
    for (const GoldenThink& g : GOLDEN_THINKS) {
        if (printing()) {
            const Think d = think_at(g.position, g.depth);
            const Think s = think_at(g.position, g.shallow_depth);
            std::printf("    {\"%s\", %d, {%lld, %d, %d, %d}, %d, {%lld, %d, %d, %d}},\n", g.position, g.depth,
                        d.nodes, d.from, d.to, d.type, g.shallow_depth, s.nodes, s.from, s.to, s.type);
            continue;
        }
        const int depth = SANITIZED ? g.shallow_depth : g.depth;
        const Think& want = SANITIZED ? g.shallow : g.deep;
        const Think got = think_at(g.position, depth);
        EXPECT_EQ(got.nodes, want.nodes) << g.position << " depth " << depth;
        EXPECT_TRUE(got.from == want.from && got.to == want.to && got.type == want.type)
            << g.position << " depth " << depth << ": best move " << got.from << "-" << got.to << " type "
            << got.type << ", recorded " << want.from << "-" << want.to << " type " << want.type;
    }
}

// Every line the golden thinks print can be played from their position, move after move, as a
// GUI reads it (the xboard text: from and to squares, "=q" for a promotion). The rows the search
// keeps may hold stale tails (a child that returns early leaves its length as another node set
// it); the text stops before them, the row stays.
int thinking_lines;  // written by the thinks below

// The console's thinking line, counted.
void count_row_and_print(const SearchReport& report, int score) {
    thinking_lines++;
    write_console_thinking_line(report, score);
}

// Plays one move of the text in the current position; false when no legal move reads so.
bool play_text_move(const std::string& word) {
    if (word.size() < 4) return false;
    const int from = (word[0] - 'a') + 8 * ('8' - word[1]);
    const int to = (word[2] - 'a') + 8 * ('8' - word[3]);
    const bool promotes_here = word.size() == 6 && word[4] == '=';
    const int promotion = promotes_here ? MOVE_PROMO_Q + static_cast<int>(std::string("qrbn").find(word[5])) : 0;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        const bool promotes = m.type >= MOVE_PROMO_Q && m.type <= MOVE_PROMO_N;
        if (m.from != from || m.to != to || (promotes ? m.type != promotion : promotion != 0)) continue;
        return make_move(m.from, m.to, m.type, m.score) != 0;
    }
    return false;
}

// Replays the lines of the thinking text from the current position; answers how many it read.
int replay_printed_lines(const std::string& out, const char* position) {
    std::istringstream lines(out);
    std::string line;
    int printed = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        for (int field = 0; field < 4; ++field) words >> word;
        const int root_hply = pos.hply;
        while (words >> word) EXPECT_TRUE(play_text_move(word)) << position << ": " << line << " at " << word;
        while (pos.hply > root_hply) take_back();
        printed++;
    }
    return printed;
}

std::string think_printing(int depth) {
    search_limits = SearchLimits{};
    search_limits.depth = depth - 1;
    void (*const saved_writer)(const SearchReport&, int) = thinking_line_writer;
    thinking_line_writer = count_row_and_print;
    testing::internal::CaptureStdout();
    think();
    thinking_line_writer = saved_writer;
    return testing::internal::GetCapturedStdout();
}

TEST_F(Golden, PrintedLinesArePlayable) {
    thinking_lines = 0;
    int printed = 0;
    for (const GoldenThink& g : GOLDEN_THINKS) {
        setup_position(g.position);
        printed += replay_printed_lines(think_printing(SANITIZED ? g.shallow_depth : g.depth), g.position);
    }
    EXPECT_EQ(printed, thinking_lines);
    EXPECT_GT(printed, 0);
}

// ---------------------------------------------------------------------------------------------
// The command-line bench from a fresh table: its node total is the signature.

constexpr long long SIGNATURE =
#include "golden_signature.inc"
    ;

TEST_F(Golden, CommandLineBenchPrintsTheSignature) {
    testing::internal::CaptureStdout();
    const long long total = run_command_line_bench();
    const std::string out = testing::internal::GetCapturedStdout();
    if (printing()) {
        std::printf("%lld\n", total);
        return;
    }
    EXPECT_EQ(total, SIGNATURE);
    EXPECT_NE(out.find(std::to_string(SIGNATURE) + " nodes "), std::string::npos) << out;
}

// ---------------------------------------------------------------------------------------------
// Evaluations along seeded random walks from the start, bench and test positions. Captures are
// preferred so that the walks reach every phase and the endgame rules.

constexpr int WALK_PLIES = 150;

struct GoldenEval {
    int score;
    std::uint32_t digest;
};

// clang-format off
const GoldenEval GOLDEN_EVALS[] = {
#include "golden_evals.inc"
};
// clang-format on

// xorshift32: the walks must not depend on a library's generator.
struct Walker {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

struct Digest {
    std::uint32_t h = 2166136261u;
    void add(int v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<std::uint32_t>(v) >> (8 * i) & 0xff;
            h *= 16777619u;
        }
    }
};

// Everything the evaluation report shows, the plain evaluation and a lazy one in a narrow window.
GoldenEval evaluate_here(const int root_pawns[2], const int root_pieces[2]) {
    for (int c = BLACK; c <= WHITE; ++c) {
        root_pawn_material[c] = root_pawns[c];
        root_piece_material[c] = root_pieces[c];
    }
    EvalTrace t;
    lazy_eval_allowed = 0;
    const int traced = evaluate_traced(t);
    const int plain = evaluate(-MATE, MATE);
    lazy_eval_allowed = 1;
    const int lazy = evaluate(-30, 30);
    lazy_eval_allowed = 0;

    Digest d;
    for (int v : {traced, plain, lazy, t.phase, t.exit, t.blended[0], t.blended[1], t.bishop_divisor, t.pawns})
        d.add(v);
    for (const auto& acc : t.part)
        for (const auto& group : acc)
            for (int v : group) d.add(v);
    return GoldenEval{plain, d.h};
}

TEST_F(Golden, EvaluationsAlongRandomWalksKeepTheirNumbers) {
    std::vector<const char*> starts = {START_POSITION, BENCH_POSITION};
    for (const char* p : TEST_POSITIONS) starts.push_back(p);

    std::size_t index = 0;
    int failures = 0;
    for (std::size_t w = 0; w < starts.size(); ++w) {
        setup_position(starts[w]);
        pos.ply = 0;
        const int root_pawns[2] = {pos.pawn_material[BLACK], pos.pawn_material[WHITE]};
        const int root_pieces[2] = {pos.piece_material[BLACK], pos.piece_material[WHITE]};
        Walker rng{0x9e3779b9u * static_cast<std::uint32_t>(w + 1)};
        for (int ply = 0; ply <= WALK_PLIES; ++ply) {
            const GoldenEval got = evaluate_here(root_pawns, root_pieces);
            if (printing()) {
                std::printf("{%d, 0x%08x},\n", got.score, got.digest);
            } else {
                ASSERT_LT(index, std::size(GOLDEN_EVALS)) << "more walk positions than recorded";
                const GoldenEval& want = GOLDEN_EVALS[index];
                if (got.score != want.score || got.digest != want.digest) {
                    ADD_FAILURE() << "walk " << w << " ply " << ply << " (" << fen_of_position() << "): eval "
                                  << got.score << " digest " << std::hex << got.digest << ", recorded "
                                  << std::dec << want.score << " digest " << std::hex << want.digest;
                    if (++failures >= 10) return;
                }
            }
            ++index;
            if (ply == WALK_PLIES) break;

            // The legal moves, captures apart; a capture is taken a quarter of the time when there is one.
            Move list[MAX_MOVES];
            const int count = generate_moves(list);
            std::vector<Move> quiet, captures;
            for (int i = 0; i < count; ++i) {
                if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
                const bool capture = pos.history[pos.hply - 1].captured != EMPTY;
                take_back();
                (capture ? captures : quiet).push_back(list[i]);
            }
            if (quiet.empty() && captures.empty()) break;
            const std::uint32_t r = rng.next();
            const std::vector<Move>& pool = (!captures.empty() && (quiet.empty() || (r & 3) == 0)) ? captures : quiet;
            const Move& m = pool[(r >> 2) % pool.size()];
            ASSERT_EQ(make_move(m.from, m.to, m.type, m.score), 1);
        }
    }
    if (!printing()) {
        EXPECT_EQ(index, std::size(GOLDEN_EVALS));
    }
}

}  // namespace
