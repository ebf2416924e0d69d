// Start-up wiring shared by the program and the tests.
#pragma once

// Registers, once, the resets every position set-up runs: transposition table, evaluation cache,
// book misses, the engine's side and the ponder flag.
void register_standard_resets();
