#include "frontend/startup.h"

#include <cstdio>

#include "board/config.h"
#include "board/fen.h"
#include "board/zobrist.h"
#include "book/bitbases.h"
#include "book/rebel.h"
#include "eval/cache.h"
#include "frontend/console.h"
#include "frontend/settings.h"
#include "frontend/xboard.h"
#include "search/hash.h"
#include "search/timecontrol.h"

namespace {

// Registers, once, the resets every position set-up runs: transposition table, evaluation cache,
// book misses, the engine's side, the ponder flag and the console's "position set up" mark.
void register_standard_resets() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    register_setup_reset(clear_hash_table);
    register_setup_reset(clear_eval_cache);
    register_setup_reset(reset_book_misses);
    register_setup_reset(reset_ponder_pending);
    register_setup_reset(reset_computer_side);
    register_setup_reset(mark_position_set_up);
}

}  // namespace

int start_engine(std::uint32_t hash_entries, std::uint32_t ecache_entries) {
    if (!allocate_hash_table(hash_entries) || !allocate_eval_cache(ecache_entries)) return 0;
    fill_zobrist_tables();
    register_standard_resets();
    return 1;
}

namespace {

void print_banner() {
    std::printf("%s is a chess engine with xboard protocol.\n", engine_name);
    std::printf("by the Brenvik developers, built %s\n", __DATE__);
    std::printf("Brenvik, Norway\n");
    std::printf("https://brenvik.example.org/\n");
    std::printf("\n\"help\" displays a list of commands.\n\n");
}

}  // namespace

int run_engine(int argc, const char* const* argv) {
    // The search polls stdin with select(); a stdio buffer would hide lines already read.
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    print_banner();
    load_settings(INI_FILE_NAME, stdout);
    scan_arguments(argc, argv);
    derive_use_book();

    if (!start_engine()) {
        std::printf("Out of memory allocating hash or evalcache.\n");
        std::fflush(stdout);
        return 1;
    }
    return console_loop();
}

void shutdown_engine() {
    if (bitbases_loaded) {
        if (!unload_bitbases()) std::printf("Can't unload bitbases");
        bitbases_loaded = 0;
    }
    if (book_loaded) free_book();
    free_hash_table();
    free_eval_cache();
    std::fflush(stdout);
}
