#include "frontend/bench.h"
void run_bench() {}
void run_test() {}
