// The console's "bench" and "test" commands: fixed searches as a speed report and a workload.
#pragma once

// The double nearest to 1/862722: 862722 nodes per second score 1.000.
constexpr double BENCH_SCORE_FACTOR = 1.1591219419465366e-06;

// Mate-in-7 search with its time, nodes, speed and score; then waits for one character.
void run_bench();
// Searches the 25 test positions for up to 20 s each.
void run_test();

// Depths of the command-line bench: the node total it prints is the engine's signature.
constexpr int CLI_BENCH_DEPTH = 10;
constexpr int CLI_TEST_DEPTH = 8;

// "brenvik bench" for test farms: fixed-depth searches of the bench position and the 25 test
// positions, one node count a line, then "<nodes> nodes <nps> nps". No thinking output, no
// input read, no key wait. Answers the total node count.
long long run_command_line_bench();

// Nodes per second; an elapsed time under 1 ms counts as 1 ms.
double bench_rate(long long node_count, int elapsed_ms);
// The rate truncated toward zero, saturated to the int range.
int truncate_rate(double rate);
