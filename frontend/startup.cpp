#include "frontend/startup.h"

#include <cstdio>
#include <cstring>

#include "board/config.h"
#include "board/fen.h"
#include "board/zobrist.h"
#include "book/bitbases.h"
#include "book/files.h"
#include "book/library.h"
#include "book/rebel.h"
#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/console.h"
#include "frontend/operations.h"
#include "frontend/settings.h"
#include "frontend/thinking.h"
#include "frontend/xboard.h"
#include "search/engine.h"

namespace {

// Registers, once, the resets every position set-up runs: transposition table and evaluation
// cache, book misses, the engine's side, the ponder flag and the console's "position set up" mark.
void register_standard_resets() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    register_setup_reset(engine_clear);
    register_setup_reset(reset_book_misses);
    register_setup_reset(reset_ponder_pending);
    register_setup_reset(reset_computer_side);
    register_setup_reset(mark_position_set_up);
}

}  // namespace

int start_engine(std::uint32_t hash_entries, std::uint32_t ecache_entries) {
    if (!engine_set_table(hash_entries) || !allocate_eval_cache(ecache_entries)) return 0;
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

// The built-in bitbase folder, relative to the working directory.
constexpr char DEFAULT_EGBB_PATH[] = "./egbb/";
// Where the library is kept relative to the program: on Windows beside it (in egbb/ or in the
// program's own folder, as GUIs install engines), elsewhere where the install puts it.
#ifdef _WIN32
constexpr const char* PROGRAM_EGBB_FOLDERS[] = {"egbb/", ""};
#else
constexpr const char* PROGRAM_EGBB_FOLDERS[] = {"../lib/brenvik/egbb/"};
#endif

bool library_in(const char* folder) {
    char name[2 * SETTING_TEXT_SIZE];
    if (!egbb_library_name(folder, name, sizeof name)) return false;
    return check_regular_file(name) == FILE_OPENED;
}

}  // namespace

void find_program_bitbases() {
    if (std::strcmp(settings.egbb_path, DEFAULT_EGBB_PATH) != 0 || library_in(settings.egbb_path)) return;
    char program[SETTING_TEXT_SIZE];
    if (!program_directory(program, sizeof program)) return;
    for (const char* sub : PROGRAM_EGBB_FOLDERS) {
        char folder[SETTING_TEXT_SIZE];
        const int n = std::snprintf(folder, sizeof folder, "%s%s", program, sub);
        if (n <= 0 || n >= static_cast<int>(sizeof folder) || !library_in(folder)) continue;
        std::memcpy(settings.egbb_path, folder, static_cast<std::size_t>(n) + 1);
        return;
    }
}

int run_engine(int argc, const char* const* argv) {
    // The search polls stdin with select(); a stdio buffer would hide lines already read.
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    print_banner();
    load_settings(INI_FILE_NAME, stdout);
    scan_arguments(argc, argv);
    derive_use_book();
    find_program_bitbases();

    if (!start_engine()) {
        std::printf("Out of memory allocating hash or evalcache.\n");
        std::fflush(stdout);
        return 1;
    }
    // "bench" as the first argument: the test farms' fixed workload, then exit.
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
        run_command_line_bench();
        shutdown_engine();
        return 0;
    }
    return console_loop();
}

void shutdown_engine() {
    if (!release_bitbases()) std::printf("Can't unload bitbases");
    release_books();
    engine_free_table();
    eval_cache.release();
    std::fflush(stdout);
}
