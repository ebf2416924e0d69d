// Makes the win/draw/loss files (format version 3, FORMAT.md) of distance-to-mate files, plain
// or packed, with their fifty-move files where they have them, and checks each one against them.
//
//   bbwdl [-j N] [--block BYTES] FROM TO [endgame ...]
//
// For every endgame of FROM with a distance-to-mate file (of those named, or all), the values are
// read with every check, turned into win, win the rule draws, draw, loss the rule saves, loss,
// written to TO as <name>.bvw, read back with every check, and every position a probe can read
// compared. An endgame whose mates are longer than fifty moves needs its fifty-move file. Prints
// each file's size and the total; exits 1 when a file could not be made or reads back otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "bitbases/endgame.h"
#include "bitbases/files.h"
#include "bitbases/table.h"
#include "bitbases/wdl.h"
#include "bitbases/library/tables.h"
#include "bitbases/library/wdl_make.h"

namespace bb = bitbases;

namespace {

long long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int usage() {
    std::fprintf(stderr, "usage: bbwdl [-j N] [--block BYTES] FROM TO [endgame ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    long block = bb::WDL_BLOCK_BYTES;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        char* end = nullptr;
        if ((arg == "-j" || arg == "--block") && i + 1 < argc) {
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v <= 0) return usage();
            if (arg == "-j") threads = static_cast<int>(std::min(v, 64L));
            else block = v;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() < 2) return usage();
    std::string from = args[0], to = args[1];
    if (from.back() != '/') from += '/';
    if (to.back() != '/') to += '/';
    std::vector<const bb::Endgame*> jobs;
    for (const bb::Endgame& eg : bb::all_endgames()) {
        if (args.size() > 2 && std::find(args.begin() + 2, args.end(), eg.name) == args.end()) continue;
        if (file_size(from + bb::file_name(eg)) >= 0) jobs.push_back(&eg);
    }
    const auto start = std::chrono::steady_clock::now();
    long long made_bytes = 0;
    int failed = 0;
    // Fewer men first: the captures of a file lead into files made before it.
    for (int men = 3; men <= 5; ++men) {
        bb::Tables smaller;
        smaller.set_say([](const std::string&) {});
        smaller.load(to, 0, 0);
        for (const bb::Endgame* eg : jobs) {
            if (eg->men() != men) continue;
            const std::string why = bb::make_wdl_file(*eg, from, to, smaller, threads, static_cast<std::uint32_t>(block));
            if (!why.empty()) {
                ++failed;
                std::fprintf(stderr, "bbwdl: %s\n", why.c_str());
                continue;
            }
            const long long b = file_size(to + bb::wdl_file_name(*eg));
            made_bytes += b;
            std::printf("%-10s %12llu positions -> %10lld bytes (%.4f bits a position)\n",
                        bb::wdl_file_name(*eg).c_str(), static_cast<unsigned long long>(2 * eg->positions), b,
                        8.0 * static_cast<double>(b) / static_cast<double>(2 * eg->positions));
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu files, %lld bytes, block %ld, %.1f s, %d failed\n", jobs.size() - static_cast<std::size_t>(failed),
                made_bytes, block, seconds, failed);
    return failed ? 1 : 0;
}
