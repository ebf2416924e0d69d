// Packs plain bitbase files (format version 1) into packed ones (version 2, FORMAT.md), and
// checks each packed file against the plain one before it counts.
//
//   bbpack [-j N] [--block BYTES] [--level L] FROM TO [endgame ...]
//
// Every distance-to-mate and fifty-move file of FROM (of the endgames named, or all) is read
// with every check, packed into TO under the same name, read back with every check, and each
// position it holds compared with the plain file. Prints each file's sizes and the totals;
// exits 1 when a file could not be packed or does not read back the same.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "bitbases/endgame.h"
#include "bitbases/packed.h"
#include "bitbases/table.h"

namespace bb = bitbases;

namespace {

struct Job {
    const bb::Endgame* eg;
    std::uint32_t encoding;
    std::string name;
};

long long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Empty when the file is packed and reads back the same.
std::string pack(const Job& job, const std::string& from, const std::string& to, std::uint32_t block, int level) {
    bb::Table plain;
    if (!plain.load(from + job.name, *job.eg, job.encoding)) return plain.error();
    if (plain.header().version != bb::FORMAT_VERSION) return "already packed";
    const std::string why = bb::write_packed(to + job.name, *job.eg, plain.header(), plain.values().data(), block, level);
    if (!why.empty()) return to + job.name + ": " + why;
    bb::Table packed;
    if (!packed.load(to + job.name, *job.eg, job.encoding)) return packed.error();
    bb::Placement p;
    for (std::uint64_t i = 0; i < job.eg->positions; ++i)
        if (bb::placement_of(*job.eg, i, p))
            for (int side = 0; side < 2; ++side)
                if (packed.value(side, i) != plain.value(side, i))
                    return to + job.name + ": index " + std::to_string(i) + " reads back otherwise";
    return "";
}

int usage() {
    std::fprintf(stderr, "usage: bbpack [-j N] [--block BYTES] [--level L] FROM TO [endgame ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1, level = bb::PACKED_LEVEL;
    long block = bb::PACKED_BLOCK_BYTES;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        char* end = nullptr;
        if ((arg == "-j" || arg == "--block" || arg == "--level") && i + 1 < argc) {
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v <= 0) return usage();
            if (arg == "-j") threads = static_cast<int>(std::min(v, 64L));
            else if (arg == "--block") block = v;
            else level = static_cast<int>(v);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() < 2) return usage();
    if (!bb::packed_supported()) {
        std::fprintf(stderr, "bbpack: built without libzstd\n");
        return 1;
    }
    if (block < static_cast<long>(bb::PACKED_MIN_BLOCK) || block > static_cast<long>(bb::PACKED_MAX_BLOCK)) {
        std::fprintf(stderr, "bbpack: --block from %u to %u\n", bb::PACKED_MIN_BLOCK, bb::PACKED_MAX_BLOCK);
        return 2;
    }
    std::string from = args[0], to = args[1];
    if (from.back() != '/') from += '/';
    if (to.back() != '/') to += '/';
    std::vector<Job> jobs;
    for (const bb::Endgame& eg : bb::all_endgames()) {
        if (args.size() > 2 && std::find(args.begin() + 2, args.end(), eg.name) == args.end()) continue;
        for (std::uint32_t encoding : {bb::ENCODING_DTM, bb::ENCODING_FIFTY}) {
            const std::string name = encoding == bb::ENCODING_DTM ? bb::file_name(eg) : bb::fifty_file_name(eg);
            if (file_size(from + name) >= 0) jobs.push_back({&eg, encoding, name});
        }
    }
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<long long> plain_bytes{0}, packed_bytes{0};
    std::atomic<int> failed{0};
    std::mutex print;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < jobs.size();) {
                const Job& job = jobs[k];
                const long long a = file_size(from + job.name);  // before: TO may be FROM
                const std::string why = pack(job, from, to, static_cast<std::uint32_t>(block), level);
                std::lock_guard<std::mutex> hold(print);
                if (!why.empty()) {
                    ++failed;
                    std::fprintf(stderr, "bbpack: %s\n", why.c_str());
                    continue;
                }
                const long long b = file_size(to + job.name);
                plain_bytes += a;
                packed_bytes += b;
                std::printf("%-10s %12lld -> %10lld bytes (%.1fx)\n", job.name.c_str(), a, b,
                            static_cast<double>(a) / static_cast<double>(b));
                std::fflush(stdout);
            }
        });
    for (auto& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu files, %lld -> %lld bytes (%.1fx), block %ld, level %d, %.1f s, %d failed\n",
                jobs.size() - static_cast<std::size_t>(failed.load()), plain_bytes.load(), packed_bytes.load(),
                packed_bytes ? static_cast<double>(plain_bytes) / static_cast<double>(packed_bytes) : 0.0, block,
                level, seconds, failed.load());
    return failed ? 1 : 0;
}
