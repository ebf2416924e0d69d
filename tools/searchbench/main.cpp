// Usage: searchbench [bench-depth [test-depth]]
// Fixed-depth searches (no time limit) of the bench position and of the 25 test positions,
// each after its own set-up; prints nodes, milliseconds and nodes per second.
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/startup.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "frontend/bench_positions.h"

namespace {

struct Run {
    long long nodes;
    int ms;
};

// One think to this depth without a time limit; the thinking lines go to /dev/null-like silence.
Run timed_search(const char* text, int depth) {
    setup_position(text);
    search_limits = SearchLimits{};
    search_limits.depth = depth;
    const int start = read_clock();
    think();
    return Run{nodes, clock_elapsed(start)};
}

void report(const char* what, const Run& r) {
    const double nps = r.ms > 0 ? r.nodes * 1000.0 / r.ms : 0.0;
    std::fprintf(stderr, "%-12s nodes %12lld  ms %7d  nps %10.0f\n", what, r.nodes, r.ms, nps);
}

}  // namespace

int main(int argc, char** argv) {
    const int bench_depth = argc > 1 ? std::atoi(argv[1]) : 12;
    const int test_depth = argc > 2 ? std::atoi(argv[2]) : 8;
    // The program's default tables.
    if (!start_engine()) {
        std::fprintf(stderr, "cannot allocate the tables\n");
        return 1;
    }
    std::snprintf(pos.variant, sizeof pos.variant, "normal");
    // Fixed-depth runs: whatever waits on standard input must not stop them.
    poll_input_waiting = [] { return 0; };
    // Thinking lines are not wanted here.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;

    std::fprintf(stderr, "bench position, depth %d\n", bench_depth);
    report("bench", timed_search(BENCH_POSITION, bench_depth));

    std::fprintf(stderr, "25 test positions, depth %d\n", test_depth);
    Run total{0, 0};
    for (int i = 0; i < 25; i++) {
        const Run r = timed_search(TEST_POSITIONS[i], test_depth);
        char label[16];
        std::snprintf(label, sizeof label, "position %d", i + 1);
        report(label, r);
        total.nodes += r.nodes;
        total.ms += r.ms;
    }
    report("total", total);
    shutdown_engine();
    return 0;
}
