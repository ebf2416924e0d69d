// bbgen: makes the bitbase files of every endgame up to a number of men (or the ones named),
// skipping the files already made: the distance-to-mate file, and the fifty-move file for an
// endgame whose mates can be longer than fifty moves. Progress on a terminal; quiet otherwise.
//
//   bbgen [-j THREADS] [-o DIR] [--men 3|4|5] [ENDGAME ...]
//   bbgen --fifty [...]           also the fifty-move files of the endgames with shorter mates
//   bbgen --counts [-o DIR]       counts of wins, draws and losses from the files' headers, and of
//                                 the wins the fifty-move rule draws and the losses it saves
//   bbgen --estimate [...]        the time and disk space it would take, nothing made
//   bbgen --packed [...]          writes the files it makes packed (FORMAT.md), readable as the plain
//                                 ones by the library and by bbgen itself
//   bbgen --wdl [...]             also the win/draw/loss file (<name>.bvw) of each endgame wanted,
//                                 made from its distance files once they are there, each read back
//                                 whole through the library (a sound one is kept)
//   bbgen --log [...]             a line for each file made (time, processor time, size, peak memory) also when the
//                                 output is no terminal
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bitbases/library/tables.h"
#include "bitbases/library/wdl_make.h"
#include "bitbases/table.h"
#include "bitbases/files.h"
#include "bitbases/wdl.h"
#include "fifty.h"
#include "generate.h"

using namespace bitbases;

namespace {

// Positions (both sides to move) a thread makes a second, for the estimate printed first: 1.7 to
// 2.7 million for the one-pawn 5-men files on 5 threads of a quiet 15-core machine, 0.35 million
// on 8 threads of one shared with other work; taken low, as the threads share the memory.
constexpr double POSITIONS_PER_THREAD_SECOND = 1.0e6;
// More threads than this are not started: a count far above the machine's fails to start.
constexpr int MAX_THREADS = 256;

struct Options {
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string dir = ".";
    int men = 4;
    bool counts = false;
    bool estimate_only = false;
    bool fifty_all = false;  // a fifty-move file for every endgame made (a check of the files)
    bool packed = false;     // files written packed
    bool log = false;        // a line a file made, on a terminal or not
    bool wdl = false;        // the win/draw/loss files too
    std::vector<std::string> names;
};

// A whole number from lo to hi written in full ("3x" is no count); false after saying so.
bool count_of(const std::string& option, const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || out < lo || out > hi) {
        std::fprintf(stderr, "bbgen: %s takes a whole number from %ld to %ld, not '%s'\n", option.c_str(), lo, hi, text);
        return false;
    }
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bbgen: %s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        long n;
        if (a == "-j") {
            const char* v = value("a thread count");
            if (!v || !count_of(a, v, 1, 1L << 30, n)) return false;
            if (n > MAX_THREADS) std::fprintf(stderr, "bbgen: -j %ld: %d threads at most are used\n", n, MAX_THREADS);
            o.threads = static_cast<int>(std::min<long>(n, MAX_THREADS));
        } else if (a == "-o") {
            const char* v = value("a folder");
            if (!v) return false;
            // An empty name would be read as the root folder.
            if (*v == '\0') {
                std::fprintf(stderr, "bbgen: -o needs a folder, not an empty name\n");
                return false;
            }
            o.dir = v;
        } else if (a == "--men") {
            const char* v = value("3, 4 or 5");
            if (!v || !count_of(a, v, 3, 5, n)) return false;
            o.men = static_cast<int>(n);
        } else if (a == "--counts") {
            o.counts = true;
        } else if (a == "--fifty") {
            o.fifty_all = true;
        } else if (a == "--packed") {
            o.packed = true;
        } else if (a == "--wdl") {
            o.wdl = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--estimate") {
            o.estimate_only = true;
        } else if (a.size() > 1 && a[0] != '-' && find_endgame(a) != nullptr) {
            o.names.push_back(a);
        } else {
            std::fprintf(stderr, "bbgen: unknown argument or endgame '%s'\n", a.c_str());
            return false;
        }
    }
    return true;
}

// Whether the endgame's win/draw/loss file is there and sound (header, index, every page).
bool wdl_made(const Endgame& eg, const std::string& dir) {
    const OpenedFile in = open_regular_file(dir + "/" + wdl_file_name(eg));
    if (in.file == nullptr) return false;
    Header h;
    std::string why = std::fread(&h, sizeof h, 1, in.file) == 1
                          ? check_header(h, eg, static_cast<std::uint64_t>(in.size), ENCODING_WDL)
                          : "short";
    WdlTable table;
    if (why.empty()) why = table.load(in.file, h, static_cast<std::uint64_t>(in.size));
    std::fclose(in.file);
    return why.empty() && table.bad_pages() == 0;
}

// Whether a finished file of the endgame is there: a file under its final name is complete, and
// is read through once a run for its checksum. A damaged one is named (once) and not counted.
bool made(const Endgame& eg, const std::string& dir, Header* out = nullptr, std::uint32_t encoding = ENCODING_DTM) {
    static std::map<std::string, Header> sound;
    static std::set<std::string> said;
    const std::string path = dir + "/" + (encoding == ENCODING_DTM ? file_name(eg) : fifty_file_name(eg));
    auto known = sound.find(path);
    if (known == sound.end()) {
        Header h{};
        bool missing = false;
        const std::string why = check_file(path, eg, encoding, h, missing);
        if (!why.empty()) {
            if (!missing && said.insert(path).second)
                std::fprintf(stderr, "bbgen: %s: %s; taken as not made\n", path.c_str(), why.c_str());
            return false;
        }
        known = sound.emplace(path, h).first;
    }
    if (out) *out = known->second;
    return true;
}

// Whether the endgame's distance-to-mate file is there and needs a fifty-move file not there.
bool fifty_missing(const Endgame& eg, const std::string& dir, bool all) {
    Header h;
    return made(eg, dir, &h) && (all || needs_fifty(static_cast<int>(h.longest_mate))) &&
           !made(eg, dir, nullptr, ENCODING_FIFTY);
}

// Positions the fifty-move file takes to make, in units of a distance-to-mate file's work.
std::uint64_t fifty_work(const Endgame& eg) { return 2 * eg.positions; }

std::string clock_text(double seconds) {
    auto s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The most memory the process has held since the last call, in MB (Linux: the peak is reset
// through /proc, so that each file made gets its own); 0 where the system does not say.
double peak_mb_since_last() {
    double mb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) mb = std::atof(line.c_str() + 6) / 1024.0;
    std::ofstream("/proc/self/clear_refs") << "5";
    return mb;
}

// Seconds of processor time (user and system, all threads) the process has used.
double cpu_seconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double disk_mb(const std::string& path) {
    std::error_code failed;
    const auto bytes = std::filesystem::file_size(path, failed);
    return failed ? 0.0 : static_cast<double>(bytes) / 1e6;
}

int print_counts(const Options& o) {
    std::printf("%-8s %-5s %12s %12s %12s %8s\n", "endgame", "move", "wins", "draws", "losses", "longest");
    for (const Endgame& eg : all_endgames()) {
        Header h;
        if (eg.men() > o.men || !made(eg, o.dir, &h)) continue;
        for (int side = 0; side < 2; ++side)
            std::printf("%-8s %-5s %12llu %12llu %12llu %8u\n", eg.name.c_str(), side == WHITE ? "white" : "black",
                        static_cast<unsigned long long>(h.counts[side][0]),
                        static_cast<unsigned long long>(h.counts[side][1]),
                        static_cast<unsigned long long>(h.counts[side][2]), h.longest_mate);
    }
    // The fifty-move files count a win the rule draws and a loss it saves as a draw, and win or
    // lose only what the distance to mate does: the differences are those positions.
    bool titled = false;
    for (const Endgame& eg : all_endgames()) {
        Header mate, fifty;
        if (eg.men() > o.men || !made(eg, o.dir, &mate) || !made(eg, o.dir, &fifty, ENCODING_FIFTY)) continue;
        if (!titled)
            std::printf("\n%-8s %-5s %12s %12s %12s %12s %8s\n", "fifty", "move", "wins", "rule-drawn", "losses",
                        "rule-saved", "plies");
        titled = true;
        for (int side = 0; side < 2; ++side)
            std::printf("%-8s %-5s %12llu %12llu %12llu %12llu %8u\n", eg.name.c_str(), side == WHITE ? "white" : "black",
                        static_cast<unsigned long long>(fifty.counts[side][0]),
                        static_cast<unsigned long long>(mate.counts[side][0] - fifty.counts[side][0]),
                        static_cast<unsigned long long>(fifty.counts[side][2]),
                        static_cast<unsigned long long>(mate.counts[side][2] - fifty.counts[side][2]), fifty.longest_mate);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: bbgen [-j THREADS] [-o DIR] [--men 3|4|5] [--fifty] [--packed] [--wdl] [--log] [--counts] [--estimate] [ENDGAME ...]\n");
        return 2;
    }
    if (o.counts) return print_counts(o);

    // Each endgame's distance-to-mate file, then its fifty-move file if its mates are that long.
    struct Job {
        const Endgame* eg;
        bool fifty;  // only the fifty-move file is missing
    };
    std::vector<Job> todo;
    for (const Endgame& eg : all_endgames()) {
        bool wanted = o.names.empty() ? eg.men() <= o.men
                                      : std::find(o.names.begin(), o.names.end(), eg.name) != o.names.end();
        if (!wanted) continue;
        if (!made(eg, o.dir)) todo.push_back({&eg, false});
        else if (fifty_missing(eg, o.dir, o.fifty_all)) todo.push_back({&eg, true});
    }
    std::uint64_t total = 0;
    for (const Job& job : todo) total += job.fifty ? fifty_work(*job.eg) : 2 * job.eg->positions;
    double expected = static_cast<double>(total) / (POSITIONS_PER_THREAD_SECOND * o.threads);
    bool terminal = isatty(STDOUT_FILENO);
    if (terminal || o.estimate_only) {
        std::uint64_t bytes = 0;
        for (const Job& job : todo) bytes += 2 * job.eg->positions + 128;
        std::printf("%zu files to make, %.2f GB on disk, about %s on %d threads (and a fifty-move file, as big, for each "
                    "endgame whose mates are longer than %d moves)\n",
                    todo.size(), static_cast<double>(bytes) / 1e9, clock_text(expected).c_str(), o.threads,
                    FIFTY_NEEDED_MOVES);
    }
    if (o.estimate_only) return 0;
    std::fflush(stdout);

    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::uint64_t finished = 0;  // work of the files made in this run
    int failed = 0, files = 0;
    // Makes one file, showing progress on a terminal; false after saying why.
    auto make = [&](const Endgame& eg, bool fifty, Outcome& out) {
        Progress progress;
        std::string error;
        bool ok = false;
        std::atomic<bool> running{true};
        const std::uint64_t work = fifty ? fifty_work(eg) : 2 * eg.positions;
        peak_mb_since_last();  // the peak of this file only
        const double cpu_before = cpu_seconds();
        std::thread worker([&] {
            ok = fifty ? generate_fifty(eg, o.dir, o.threads, progress, out, error, o.packed)
                       : generate(eg, o.dir, o.threads, progress, out, error, o.packed);
            running = false;
        });
        while (terminal && running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!running) break;
            // Slice by slice; in a slice the set-up is about half the work, the rounds share the rest.
            double part = static_cast<double>(work), share;
            if (fifty) {
                share = (static_cast<double>(progress.settled) +
                         static_cast<double>(progress.slice) * std::min(1.0, progress.ply / double(FIFTY_PLIES))) /
                        part;
            } else {
                const double slice = static_cast<double>(std::max<std::uint64_t>(progress.slice, 1));
                share = (static_cast<double>(progress.settled) +
                         slice * (progress.ply == 0 ? 0.5 * static_cast<double>(progress.done) / slice
                                                    : 0.5 + 0.5 * std::min(0.95, progress.ply / 60.0))) /
                        part;
            }
            double done = static_cast<double>(finished) + share * part;
            double rate = done / std::max(elapsed(), 1e-3);
            std::printf("\r%-8s %s ply %3d %6.1f%% %8.2f M pos/s  left %s   ", eg.name.c_str(), fifty ? "fifty" : "mate ",
                        progress.ply.load(), 100.0 * done / static_cast<double>(total), rate / 1e6,
                        clock_text((static_cast<double>(total) - done) / std::max(rate, 1.0)).c_str());
            std::fflush(stdout);
        }
        worker.join();
        if (!ok) {  // the others may still be made; the ones that need this one say so
            if (terminal) std::printf("\n");
            std::fprintf(stderr, "bbgen: %s\n", error.c_str());
            ++failed;
            return false;
        }
        finished += work;
        ++files;
        // One line a file made: its time, its values' size and the peak memory.
        const double peak = peak_mb_since_last();
        if (terminal || o.log)
            std::printf("%s%-8s %s %7.1f s (cpu %.1f s) %9.1f MB (%.1f MB on disk)  peak %6.0f MB  white %llu/%llu/%llu  black %llu/%llu/%llu  longest %d %s\n",
                        terminal ? "\r" : "", eg.name.c_str(), fifty ? "fifty" : "mate ", out.seconds,
                        cpu_seconds() - cpu_before,
                        static_cast<double>(2 * eg.positions + 128) / 1e6, disk_mb(o.dir + "/" + (fifty ? fifty_file_name(eg) : file_name(eg))), peak,
                        static_cast<unsigned long long>(out.counts[0][0]), static_cast<unsigned long long>(out.counts[0][1]),
                        static_cast<unsigned long long>(out.counts[0][2]), static_cast<unsigned long long>(out.counts[1][0]),
                        static_cast<unsigned long long>(out.counts[1][1]), static_cast<unsigned long long>(out.counts[1][2]),
                        out.longest_mate, fifty ? "plies" : "moves");
        std::fflush(stdout);
        return true;
    };
    for (const Job& job : todo) {
        const Endgame& eg = *job.eg;
        Outcome out;
        if (!job.fifty) {
            if (made(eg, o.dir)) finished += 2 * eg.positions;  // made meanwhile by another run
            else if (!make(eg, false, out)) continue;
        }
        if (!fifty_missing(eg, o.dir, o.fifty_all)) continue;
        if (!job.fifty) total += fifty_work(eg);  // found needed once its distance to mate was made
        make(eg, true, out);
    }
    // The win/draw/loss files, fewer men first: the captures they leave out lead into those made before.
    for (int men = 3; o.wdl && men <= 5; ++men) {
        Tables smaller;
        smaller.set_say([](const std::string&) {});
        smaller.load(o.dir + "/", 0, 0);
        for (const Endgame& eg : all_endgames()) {
            const bool wanted = o.names.empty() ? eg.men() <= o.men
                                                : std::find(o.names.begin(), o.names.end(), eg.name) != o.names.end();
            if (!wanted || eg.men() != men || !made(eg, o.dir) || wdl_made(eg, o.dir)) continue;
            const auto began = std::chrono::steady_clock::now();
            peak_mb_since_last();
            const std::string error = make_wdl_file(eg, o.dir + "/", o.dir + "/", smaller, o.threads);
            if (!error.empty()) {
                std::fprintf(stderr, "bbgen: %s\n", error.c_str());
                ++failed;
                continue;
            }
            ++files;
            if (terminal || o.log)
                std::printf("%-8s wdl   %7.1f s %9.1f MB on disk  peak %6.0f MB\n", eg.name.c_str(),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                            disk_mb(o.dir + "/" + wdl_file_name(eg)), peak_mb_since_last());
            std::fflush(stdout);
        }
    }
    if (terminal || o.log) std::printf("%d files made in %s\n", files, clock_text(elapsed()).c_str());
    return failed == 0 ? 0 : 1;
}
