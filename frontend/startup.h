// Program start-up and shutdown, and the wiring shared by the program and the tests.
#pragma once

#include <cstdint>

#include "board/config.h"

// The program's name, shown in the banner and sent to the GUI as its "myname" feature.
inline constexpr char engine_name[] = "Brenvik v.4.89";

// What the program, the tools and the tests run before the first set-up, in this order: the
// transposition table and the evaluation cache of the sizes given, the hash keys, the set-up
// resets. Answers 0 when a table cannot be allocated. Running it again reallocates the tables.
int start_engine(std::uint32_t hash_entries = settings.hash_entries,
                 std::uint32_t ecache_entries = settings.ecache_entries);

// With the built-in bitbase path and no library in the working directory's egbb/, points
// the path at the library of the program's install (../lib/brenvik/egbb/ from its folder).
void find_program_bitbases();

// Start-up in its fixed order (banner, settings, tables, keys), then the console.
// Answers the process exit status.
int run_engine(int argc, const char* const* argv);

// Releases the bitbase library, the book and both tables, in that order.
void shutdown_engine();
