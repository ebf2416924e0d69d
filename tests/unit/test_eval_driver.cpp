// The evaluation driver: phases, blend, lazy answers, the cache and the tempo bonus.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "test_eval_support.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The start position without Black's a8 rook: White is 500 up.
const char* const ROOK_UP = "1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk -";

EvalCacheEntry* slot_of_position() { return eval_cache_slot(pos.hash); }

// The material on the board, counted from its squares: every man but the kings at its value.
int board_material() {
    int sum = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (pos.piece[sq] != EMPTY && pos.piece[sq] != KING) sum += piece_value[pos.piece[sq]];
    return sum;
}

bool slot_is_zero(const EvalCacheEntry* e) {
    static const EvalCacheEntry zero{};
    return std::memcmp(e, &zero, sizeof zero) == 0;
}

}  // namespace

TEST(EvalDriver, StartPositionIsTempoForEitherSide) {
    eval_setup(START);
    EXPECT_EQ(eval_full(), 10);
    eval_setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(eval_full(), 10);
    EXPECT_EQ(eval_trace().material, board_material());
}

TEST(EvalDriver, PhaseBoundaries) {
    struct Case {
        const char* fen;
        int total;
        int phase;
    } cases[] = {
        {"4k3/8/8/8/8/8/PPPPPPPP/RBBQKBNR w - -", 4025, PHASE_MIDDLEGAME},
        {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 4020, PHASE_BLEND},
        {"4k3/4q3/3b4/8/8/8/3NR3/3QK3 w - -", 3035, PHASE_BLEND},
        // Material comes in fives: 3030 is the first total below the blend.
        {"4k3/4q3/3n4/8/8/8/3NR3/3QK3 w - -", 3030, PHASE_ENDGAME},
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        EvalTrace t = eval_trace();
        EXPECT_EQ(t.material, c.total) << c.fen;
        EXPECT_EQ(t.phase, c.phase) << c.fen;
    }
    // Totals one off the limits, which whole pieces never give: 4021 and 3034.
    eval_setup("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    pos.piece_material[WHITE] += 1;
    EXPECT_EQ(eval_trace().phase, PHASE_MIDDLEGAME);
    eval_setup("4k3/4q3/3b4/8/8/8/3NR3/3QK3 w - -");
    pos.piece_material[BLACK] -= 1;
    const EvalTrace off = eval_trace();
    EXPECT_EQ(off.phase, PHASE_ENDGAME);
    EXPECT_EQ(off.material, 3034);
}

TEST(EvalDriver, BlendWeighsTheTwoHalvesByMaterial) {
    // At 4020 only the middlegame half counts, at 3035 only the endgame half.
    eval_setup("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    EvalTrace t = eval_trace();
    for (int c : {WHITE, BLACK}) EXPECT_EQ(t.blended[c], trace_sum(t, ACC_MG, c));

    eval_setup("4k3/4q3/3b4/8/8/8/3NR3/3QK3 w - -");
    t = eval_trace();
    for (int c : {WHITE, BLACK}) EXPECT_EQ(t.blended[c], trace_sum(t, ACC_EG, c));

    // In between, each colour's halves are mixed by material and truncated: 3680 on the board
    // weighs the middlegame half 645 (3680 - 3035) and the endgame half 340 (4020 - 3680), of 985.
    eval_setup("r3k3/pp3ppp/2n5/8/8/2N5/PPP2PPP/R2QK3 w - -");
    t = eval_trace();
    ASSERT_EQ(t.phase, PHASE_BLEND);
    ASSERT_EQ(t.material, 3680);
    struct Half {
        int colour, mg, eg, blended;
    } halves[] = {
        {WHITE, 2705, 2475, 2625},  // (2705 * 645 + 2475 * 340) / 985 = 2625.6
        {BLACK, 1339, 1325, 1334},  // (1339 * 645 + 1325 * 340) / 985 = 1334.2
    };
    for (const Half& h : halves) {
        EXPECT_EQ(trace_sum(t, ACC_MG, h.colour), h.mg) << h.colour;
        EXPECT_EQ(trace_sum(t, ACC_EG, h.colour), h.eg) << h.colour;
        EXPECT_EQ(t.blended[h.colour], h.blended) << h.colour;
    }
    // White to move: its blend and the tempo bonus, less Black's blend.
    EXPECT_EQ(t.result, 2625 + 10 - 1334);
}

TEST(EvalDriver, LazyAnswersOnlyWhenAllowed) {
    eval_setup(ROOK_UP);
    clear_eval_cache();
    lazy_eval_allowed = 1;
    EXPECT_EQ(evaluate(-50, 50), 50);
    EXPECT_TRUE(slot_is_zero(slot_of_position()));  // a lazy answer is not remembered
    lazy_eval_allowed = 0;
    int full = evaluate(-50, 50);
    EXPECT_NE(full, 50);
    EXPECT_GT(full, 500);

    // The side a rook down gets alpha back.
    eval_setup("1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQk -");
    clear_eval_cache();
    lazy_eval_allowed = 1;
    EXPECT_EQ(evaluate(-50, 50), -50);
    // A window that the margin reaches gets a full evaluation.
    EXPECT_LT(evaluate(-900, 900), -500);
}

TEST(EvalDriver, LazyMarginsByPhase) {
    // Middlegame: margin 299. m = 500: beta 200 is answered, beta 201 is not.
    eval_setup(ROOK_UP);
    lazy_eval_allowed = 1;
    clear_eval_cache();
    EXPECT_EQ(evaluate(-1000, 200), 200);
    clear_eval_cache();
    EXPECT_NE(evaluate(-1000, 201), 201);

    // Blend: margin 499. White a rook up (m = 500) with 3200 on the board.
    eval_setup("3qk3/pppp4/8/8/8/8/PPPP4/R2QK3 w - -");
    ASSERT_EQ(eval_trace().phase, PHASE_BLEND);
    lazy_eval_allowed = 1;
    clear_eval_cache();
    EXPECT_EQ(evaluate(-1000, 0), 0);
    clear_eval_cache();
    EXPECT_NE(evaluate(-1000, 1), 1);

    // Endgame: never lazy.
    eval_setup("4k3/8/8/8/8/8/8/R3K3 w - -");
    lazy_eval_allowed = 1;
    clear_eval_cache();
    EXPECT_GT(evaluate(-10, 10), 10);
}

TEST(EvalDriver, FullEvaluationIsStoredAndServed) {
    eval_setup(START);
    clear_eval_cache();
    int score = evaluate(-MATE, MATE);
    EvalCacheEntry* e = slot_of_position();
    EXPECT_EQ(e->key, pos.hash);
    EXPECT_EQ(e->score, score);

    // A stored score comes back whatever the window ...
    e->score = 777;
    EXPECT_EQ(evaluate(-MATE, MATE), 777);
    EXPECT_EQ(evaluate(0, 1), 777);
    // ... unless the lazy test answers first.
    eval_setup(ROOK_UP);
    clear_eval_cache();
    evaluate(-MATE, MATE);
    slot_of_position()->score = 777;
    lazy_eval_allowed = 1;
    EXPECT_EQ(evaluate(-50, 50), 50);
    EXPECT_EQ(evaluate(-MATE, MATE), 777);
}

TEST(EvalDriver, EarlyEndgameResultsAreNotStored) {
    struct Case {
        const char* fen;
        int exit;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3NKN2 w - -", EXIT_MATERIAL_DRAW},          // two knights
        {"4k3/5b2/8/8/8/8/8/4KB2 w - -", EXIT_MATERIAL_DRAW},         // bishop against bishop
        {"4k3/2b5/pp6/8/8/PP6/1P6/2B1K3 w - -", EXIT_BISHOP_ENDING},  // different colours, 3 pawns against 2
        {"4k3/pp6/8/8/8/8/7R/1r2KN2 w - -", EXIT_ROOK_DRAW},          // rook and knight against rook and 2 pawns
    };
    for (const Case& c : cases) {
        eval_setup(c.fen);
        clear_eval_cache();
        int first = evaluate(-MATE, MATE);
        EXPECT_EQ(eval_trace().exit, c.exit) << c.fen;
        EXPECT_TRUE(slot_is_zero(slot_of_position())) << c.fen;
        EXPECT_EQ(evaluate(-MATE, MATE), first) << c.fen;
    }
}

TEST(EvalDriver, SetUpEmptiesTheCache) {
    eval_setup(START);
    evaluate(-MATE, MATE);
    for (std::uint32_t i = 0; i < eval_cache.count; ++i) eval_cache.slots[i] = EvalCacheEntry{i + 1u, 5, 0};
    eval_setup(ROOK_UP);
    for (std::uint32_t i = 0; i < eval_cache.count; ++i) ASSERT_TRUE(slot_is_zero(&eval_cache.slots[i])) << i;
}

TEST(EvalCache, AllocationAndIndex) {
    ASSERT_EQ(allocate_eval_cache(1000), 1);
    EXPECT_EQ(eval_cache.count, 1000u);
    EXPECT_EQ(eval_cache_slot(1000 + 7), &eval_cache.slots[7]);
    EXPECT_TRUE(slot_is_zero(&eval_cache.slots[999]));
    ASSERT_EQ(allocate_eval_cache(65536), 1);
    EXPECT_EQ(eval_cache_slot(0x123456789abcdefULL), &eval_cache.slots[0x123456789abcdefULL % 65536]);
    // No slots at all would leave the index undefined: one slot is the least.
    ASSERT_EQ(allocate_eval_cache(0), 1);
    EXPECT_EQ(eval_cache.count, 1u);
    eval_cache.release();
    EXPECT_EQ(eval_cache_slot(42), nullptr);
    clear_eval_cache();  // safe with nothing allocated
    eval_setup(START);   // and evaluation works without a cache
    EXPECT_EQ(evaluate(-MATE, MATE), 10);
    eval_cache.release();
    ASSERT_EQ(allocate_eval_cache(TEST_CACHE_ENTRIES), 1);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(EvalCache, HugeRequestFailsCleanly) {
    // 2^32 - 1 slots of 16 bytes: 64 GB. Only a machine without that much memory and without
    // unconditional overcommit must refuse it.
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0 && double(pages) * double(page_size) > 60e9) GTEST_SKIP();
    if (FILE* f = std::fopen("/proc/sys/vm/overcommit_memory", "r")) {
        int mode = 0;
        int read = std::fscanf(f, "%d", &mode);
        std::fclose(f);
        if (read == 1 && mode == 1) GTEST_SKIP();
    }
    EXPECT_EQ(allocate_eval_cache(0xffffffffu), 0);
    EXPECT_EQ(eval_cache.slots, nullptr);
    EXPECT_EQ(eval_cache.count, 0u);
    ASSERT_EQ(allocate_eval_cache(TEST_CACHE_ENTRIES), 1);
}
#endif

TEST(EvalDriver, HandMadeSetUpsEvaluateWithoutHarm) {
    // No kings, more pawns and pieces than a game allows, pawns on the first and last ranks.
    const char* fens[] = {
        "8/8/8/8/8/8/8/8 w - -",
        "8/8/8/3P4/8/8/8/8 b - -",
        "PPPPPPPP/PPPPPPPP/8/4k3/8/pppppppp/pppppppp/4K3 w - -",
        "QQQQQQQQ/QQQQQQQQ/8/4k3/4K3/8/nnnnnnnn/bbbbbbbb w - -",
        "RRRRRRRR/8/8/2k5/5K2/8/8/rrrrrrrr b - -",
        "P6p/8/8/4k3/8/8/8/p3K2P w - -",
        "BBBBBBBB/8/8/4k3/8/8/8/4K3 w - -",
    };
    for (const char* fen : fens) {
        eval_setup(fen);
        int a = eval_full();
        EvalTrace t = eval_trace();
        EXPECT_EQ(t.result, a) << fen;
    }
}
