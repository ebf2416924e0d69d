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

namespace bb = bitbases;

namespace {

long long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int value_after(const bb::ProbeMen& after, void* tables) { return static_cast<bb::Tables*>(tables)->probe_wdl(after); }

// Runs f(from, to) on `threads` pieces of [0, total) at once; the first error, or empty.
template <class F>
std::string in_pieces(std::uint64_t total, int threads, F f) {
    std::vector<std::string> why(static_cast<std::size_t>(threads));
    std::vector<std::thread> pieces;
    const std::uint64_t step = (total + static_cast<std::uint64_t>(threads) - 1) / static_cast<std::uint64_t>(threads);
    for (int t = 0; t < threads; ++t)
        pieces.emplace_back([&, t] {
            const std::uint64_t from = std::min(total, step * static_cast<std::uint64_t>(t));
            why[static_cast<std::size_t>(t)] = f(from, std::min(total, from + step));
        });
    for (auto& p : pieces) p.join();
    for (const std::string& w : why)
        if (!w.empty()) return w;
    return "";
}

// Empty when the file is made and the library reads every position back the same. `smaller`
// answers for the endings the captures lead to.
std::string make(const bb::Endgame& eg, const std::string& from, const std::string& to, std::uint32_t block,
                 bb::Tables& smaller, int threads) {
    bb::Table dtm, fifty;
    if (!dtm.load(from + bb::file_name(eg), eg)) return dtm.error();
    const bool has_fifty = file_size(from + bb::fifty_file_name(eg)) >= 0;
    if (has_fifty && !fifty.load(from + bb::fifty_file_name(eg), eg, bb::ENCODING_FIFTY)) return fifty.error();
    if (!has_fifty && dtm.header().longest_mate > static_cast<std::uint32_t>(bb::FIFTY_NEEDED_MOVES))
        return eg.name + ": mates longer than fifty moves and no fifty-move file";
    const std::uint64_t total = 2 * eg.positions;
    std::vector<std::uint8_t> values(total);
    const std::uint8_t* fifty_values = has_fifty ? fifty.values().data() : nullptr;
    std::string why = in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) {
        return bb::wdl_values(eg, dtm.values().data(), fifty_values, values.data(), a, b, value_after, &smaller);
    });
    if (!why.empty()) return eg.name + ": " + why;
    const std::string path = to + bb::wdl_file_name(eg);
    why = bb::write_wdl(path, eg, dtm.header(), values.data(), block);
    if (!why.empty()) return path + ": " + why;

    // Read back as the engine's library reads it: the file, then the captures it leaves out.
    bb::Tables library;
    library.set_say([](const std::string&) {});
    library.load(to, 0, 0);
    return in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) -> std::string {
        for (std::uint64_t i = a; i < b; ++i) {
            bb::ProbeMen men;
            const int side = i < eg.positions ? bb::WHITE : bb::BLACK;
            if (!bb::wdl_men(eg, side, i % eg.positions, men)) continue;
            const int want = fifty_values != nullptr ? bb::wdl_of_fifty(fifty_values[i]) : bb::wdl_of_dtm(dtm.values()[i]);
            const int got = library.probe_wdl(men);
            if (got != want)
                return path + ": index " + std::to_string(i % eg.positions) + (side == bb::WHITE ? " (White" : " (Black") +
                       " to move) reads back as " + std::to_string(got) + ", not " + std::to_string(want);
        }
        return "";
    });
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
            const std::string why = make(*eg, from, to, static_cast<std::uint32_t>(block), smaller, threads);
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
