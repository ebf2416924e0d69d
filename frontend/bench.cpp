#include "frontend/bench.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/bench_positions.h"
#include "frontend/lines.h"
#include "frontend/operations.h"
#include "frontend/thinking.h"
#include "frontend/timeallot.h"
#include "search/engine.h"

namespace {

// Printed only: the search sets up BENCH_POSITION, the same placement without blanks, so the two
// have to be changed together.
constexpr char BENCH_POSITION_TEXT[] = "r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - - ";
constexpr int BENCH_MS = 180000;
constexpr int TEST_MS = 20000;

// The whole depth within a fixed time.
SearchLimits fixed_time_limits(int ms) {
    ClockState c;
    c.move_time_ms = ms;
    return allot_time(c);
}

// The console's searches: its thinking lines, a typed line stops them.
SearchHooks console_hooks() {
    SearchHooks h;
    h.report = write_console_report;
    return h;
}

}  // namespace

double bench_rate(long long node_count, int elapsed_ms) {
    // A search that ends within the clock's resolution counts as 1 ms.
    if (elapsed_ms < 1) elapsed_ms = 1;
    // Converting before the division keeps the fraction: 5 nodes in 2 ms give 2.5 * 1000 = 2500,
    // where integer division would give 2000.
    return static_cast<double>(node_count) / elapsed_ms * 1000.0;
}

int truncate_rate(double rate) {
    // Converting a double beyond the int range is undefined, so both ends are cut off first:
    // 3000000 nodes in 0 ms make a rate of 3e9 and yield INT_MAX.
    if (rate >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rate <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rate);
}

void run_bench() {
    std::strcpy(pos.variant, "normal");
    const SearchLimits limits = fixed_time_limits(BENCH_MS);
    std::printf("variante = %s\n", pos.variant);
    std::printf("Searching Mate in 7... \n");
    std::printf("%s\n", BENCH_POSITION_TEXT);
    setup_position(BENCH_POSITION);
    engine_search(limits, console_hooks());
    const SearchReport r = search_report();
    std::printf("\nTime: %d ms\n", r.time_ms);
    std::printf("Nodes: %d\n", static_cast<int>(r.nodes));
    const double rate = bench_rate(r.nodes, r.time_ms);
    std::printf("Nodes per second: %d (Score: %.3f)\n", truncate_rate(rate), rate * BENCH_SCORE_FACTOR);
    std::printf("Score: 1.000 on Athlon64 x2 4600+ \n\n");
    std::printf("Press Return key to continue ");
    std::fflush(stdout);
    // The whole line, however long, so that nothing typed is read as the next command.
    char rest[LINE_SIZE];
    read_input_line(rest, sizeof rest);
}

namespace {

// Whatever stands on standard input (a closed pipe reads as waiting input) must not cut a
// search short, and the thinking lines would drown the report.
long long fixed_depth_nodes(const char* text, int depth) {
    setup_position(text);
    SearchLimits limits;
    limits.depth = depth;
    SearchHooks quiet;
    quiet.input_waiting = [] { return 0; };
    engine_search(limits, quiet);
    return search_report().nodes;
}

}  // namespace

long long run_command_line_bench() {
    set_variant("normal");
    const int start = read_clock();
    long long total = fixed_depth_nodes(BENCH_POSITION, CLI_BENCH_DEPTH);
    std::printf("bench position depth %d: %lld nodes\n", CLI_BENCH_DEPTH, total);
    for (int i = 0; i < TEST_POSITION_COUNT; ++i) {
        const long long n = fixed_depth_nodes(TEST_POSITIONS[i], CLI_TEST_DEPTH);
        std::printf("position %d depth %d: %lld nodes\n", i + 1, CLI_TEST_DEPTH, n);
        total += n;
    }
    const int elapsed = clock_elapsed(start);
    std::printf("%lld nodes %lld nps\n", total, static_cast<long long>(bench_rate(total, elapsed)));
    std::fflush(stdout);
    return total;
}

void run_test() {
    const SearchLimits limits = fixed_time_limits(TEST_MS);
    for (int i = 0; i < TEST_POSITION_COUNT; ++i) {
        std::printf("Posici\xf3n %d:\n", i + 1);
        setup_position(TEST_POSITIONS[i]);
        engine_search(limits, console_hooks());
        std::printf("\n");
    }
}
