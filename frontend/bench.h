// The console's "bench" and "test" commands.
#pragma once

void run_bench();
void run_test();
