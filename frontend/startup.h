// Program start-up and shutdown, and the wiring shared by the program and the tests.
#pragma once

// The program's name, shown in the banner and sent to the GUI as its "myname" feature.
inline constexpr char engine_name[] = "Brenvik v.4.89";

// Registers, once, the resets every position set-up runs: transposition table, evaluation cache,
// book misses, the engine's side, the ponder flag and the console's "position set up" mark.
void register_standard_resets();

// Start-up in its fixed order (banner, settings, tables, keys), then the console.
// Answers the process exit status.
int run_engine(int argc, const char* const* argv);

// Releases the bitbase library, the book and both tables, in that order.
void shutdown_engine();
