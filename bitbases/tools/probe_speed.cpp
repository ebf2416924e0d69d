// Probes bitbase libraries side by side on the same random positions, each loaded as the
// engine loads one (by path, load_egbb_5men, probe_egbb_5men), and prints each one's probes a
// second: a benchmark of one library against another (an older build, another file format).
//
//   bbspeed [--endgames a,b,...] [--positions N] [--rounds R] [--cache MB] [--load-type T]
//           [--threads T] [--fens FILE] [--wdl] [--check] LIBRARY:FOLDER [LIBRARY:FOLDER ...]
//
// The positions are legal (the side not to move not in check) and drawn evenly from the
// endgames named (default: every 4-men endgame), each colour orientation and side to move
// alike. Each library first probes them all until its answers stop changing (files checked in
// the background), then the rounds alternate between the libraries, one pass over every
// position each; the best and median round are printed, with how many positions were answered
// and a sum of the answers, which must agree. With --threads T, T threads probe at once, each
// its own share of the positions, and the rate is of them all. --fens writes the positions as FEN lines, for
// probing them with another prober. --wdl times probe_egbb_wdl instead (win, draw or loss only).
// --check compares, position by position, every library's probe_egbb_5men and probe_egbb_fifty
// answers with the first one's, and each probe_egbb_wdl answer with what the first library's two
// answers say (a fifty-move answer where there is one, else the sign of the distance to mate);
// it prints the positions that differ and exits 1 when any does.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bitbases/endgame.h"

namespace bb = bitbases;

namespace {

using Load = void (*)(char*, int, int);
using Probe = int (*)(int, int, int, int, int, int, int, int, int);
constexpr int NOT_FOUND = 99999;

struct Position {
    int side;
    int king[2];
    int count;
    int code[3];
    int square[3];
};

struct Library {
    std::string path, folder;
    Load load = nullptr;
    Probe probe = nullptr;
    Probe dtm = nullptr, fifty = nullptr, wdl = nullptr;
    std::vector<double> rates;
    long long found = 0, sum = 0;
};

int distance(int a, int b) { return std::max(std::abs(bb::file_of(a) - bb::file_of(b)), std::abs(bb::rank_of(a) - bb::rank_of(b))); }

// Whether the man of `type` and `colour` on `from` attacks `to`, with the board's men in `occupied`.
bool attacks(int type, int colour, int from, int to, const std::vector<int>& occupied) {
    const int df = bb::file_of(to) - bb::file_of(from), dr = bb::rank_of(to) - bb::rank_of(from);
    switch (type) {
        case bb::KING: return distance(from, to) == 1;
        case bb::KNIGHT: return std::abs(df * dr) == 2;
        case bb::PAWN: return std::abs(df) == 1 && dr == (colour == bb::WHITE ? 1 : -1);
        default: break;
    }
    const bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
    if (from == to || (type == bb::ROOK && !straight) || (type == bb::BISHOP && !diagonal) || (!straight && !diagonal))
        return false;
    const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
    for (int sq = from + step; sq != to; sq += step)
        if (std::find(occupied.begin(), occupied.end(), sq) != occupied.end()) return false;
    return true;
}

// A random legal position of the endgame, the stronger side White or Black alike.
Position random_position(const bb::Endgame& eg, std::mt19937_64& rng) {
    for (;;) {
        Position p{};
        const bool flip = rng() % 2;
        p.side = static_cast<int>(rng() % 2);
        p.count = eg.pieces;
        std::vector<int> occupied;
        const auto place = [&](bool pawn) {
            for (;;) {
                const int sq = pawn ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
                if (std::find(occupied.begin(), occupied.end(), sq) == occupied.end()) {
                    occupied.push_back(sq);
                    return sq;
                }
            }
        };
        p.king[0] = place(false);
        p.king[1] = place(false);
        if (distance(p.king[0], p.king[1]) < 2) continue;
        int colour[3];
        for (int i = 0; i < eg.pieces; ++i) {
            colour[i] = eg.colour[i] ^ (flip ? 1 : 0);
            p.square[i] = place(eg.type[i] == bb::PAWN);
            p.code[i] = 2 + eg.type[i] + (colour[i] == bb::BLACK ? 6 : 0);
        }
        if (flip) std::swap(p.king[0], p.king[1]);
        // The side not to move must not be in check.
        const int attacked = p.king[p.side ^ 1];
        bool check = attacks(bb::KING, p.side, p.king[p.side], attacked, occupied);
        for (int i = 0; i < eg.pieces && !check; ++i)
            check = colour[i] == p.side && attacks(eg.type[i], colour[i], p.square[i], attacked, occupied);
        if (!check) return p;
    }
}

std::string fen_of(const Position& p) {
    char board[64];
    std::fill(board, board + 64, '\0');
    board[p.king[0]] = 'K';
    board[p.king[1]] = 'k';
    for (int i = 0; i < p.count; ++i) {
        const int type = (p.code[i] - 2) % 6;
        board[p.square[i]] = static_cast<char>("QRBNP"[type] + (p.code[i] >= 8 ? 'a' - 'A' : 0));
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == '\0') {
                ++empty;
                continue;
            }
            if (empty) fen += std::to_string(empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += std::to_string(empty);
        if (rank) fen += '/';
    }
    return fen + (p.side == 0 ? " w" : " b") + " - - 0 1";
}

int probe(Probe f, const Position& p) {
    return f(p.side, p.king[0], p.king[1], p.count > 0 ? p.code[0] : 0, p.count > 0 ? p.square[0] : 0,
                     p.count > 1 ? p.code[1] : 0, p.count > 1 ? p.square[1] : 0, p.count > 2 ? p.code[2] : 0,
                     p.count > 2 ? p.square[2] : 0);
}

void pass(Library& lib, const std::vector<Position>& positions, long long& found, long long& sum, int threads = 1) {
    std::vector<long long> founds(static_cast<std::size_t>(threads)), sums(static_cast<std::size_t>(threads));
    const auto share = [&](int t) {
        for (std::size_t k = static_cast<std::size_t>(t); k < positions.size(); k += static_cast<std::size_t>(threads)) {
            const int score = probe(lib.probe, positions[k]);
            if (score != NOT_FOUND) {
                ++founds[static_cast<std::size_t>(t)];
                sums[static_cast<std::size_t>(t)] += score;
            }
        }
    };
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t) others.emplace_back(share, t);
    share(0);
    for (auto& thread : others) thread.join();
    found = sum = 0;
    for (int t = 0; t < threads; ++t) {
        found += founds[static_cast<std::size_t>(t)];
        sum += sums[static_cast<std::size_t>(t)];
    }
}

// The win/draw/loss answer the distance answers give: 2 win, 1 win the rule draws, 0 draw, -1
// loss the rule saves, -2 loss; NOT_FOUND when they do not tell.
int wdl_of(int dtm, int fifty) {
    if (dtm == NOT_FOUND) return NOT_FOUND;
    if (dtm == 0) return 0;
    if (fifty == NOT_FOUND) return dtm > 0 ? 2 : -2;
    if (fifty == 0) return dtm > 0 ? 1 : -1;
    return fifty > 0 ? 2 : -2;
}

int compare(std::vector<Library>& libraries, const std::vector<Position>& positions) {
    long long differ = 0, wdl_checked = 0;
    const Library& first = libraries[0];
    for (const Position& p : positions) {
        const int dtm = probe(first.dtm, p), fifty = first.fifty ? probe(first.fifty, p) : NOT_FOUND;
        for (const Library& lib : libraries) {
            const int d = probe(lib.dtm, p), f = lib.fifty ? probe(lib.fifty, p) : NOT_FOUND;
            int w = NOT_FOUND, want = NOT_FOUND;
            if (lib.wdl) {
                w = probe(lib.wdl, p);
                want = wdl_of(dtm, fifty);
                // A long mate without a fifty-move file says nothing of the rule.
                if (want != NOT_FOUND) ++wdl_checked;
            }
            if (d != dtm || f != fifty || w != want) {
                if (++differ <= 20)
                    std::printf("%s: %s: probe_egbb_5men %d (first %d), probe_egbb_fifty %d (first %d), probe_egbb_wdl %d (expected %d)\n",
                                lib.path.c_str(), fen_of(p).c_str(), d, dtm, f, fifty, w, want);
            }
        }
    }
    std::printf("%zu positions, %zu libraries: %lld answers differ; %lld win/draw/loss answers checked\n",
                positions.size(), libraries.size(), differ, wdl_checked);
    return differ ? 1 : 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bbspeed [--endgames a,b,...] [--positions N] [--rounds R] [--cache MB] [--load-type T]\n"
                 "               [--threads T] [--fens FILE] [--wdl] [--check] LIBRARY:FOLDER [LIBRARY:FOLDER ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const bb::Endgame*> endgames;
    long long count = 200000;
    int rounds = 5, cache_mb = 32, load_type = 0, threads = 1;
    std::string fens;
    bool wdl = false, check = false;
    std::vector<Library> libraries;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--endgames" && more) {
            std::stringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');) {
                const bb::Endgame* eg = bb::find_endgame(name);
                if (eg == nullptr) {
                    std::fprintf(stderr, "bbspeed: no endgame %s\n", name.c_str());
                    return 2;
                }
                endgames.push_back(eg);
            }
        } else if (arg == "--positions" && more) {
            count = std::atoll(argv[++i]);
        } else if (arg == "--rounds" && more) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--cache" && more) {
            cache_mb = std::atoi(argv[++i]);
        } else if (arg == "--load-type" && more) {
            load_type = std::atoi(argv[++i]);
        } else if (arg == "--threads" && more) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--wdl") {
            wdl = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--fens" && more) {
            fens = argv[++i];
        } else if (arg.find(':') != std::string::npos && arg[0] != '-') {
            Library lib;
            lib.path = arg.substr(0, arg.find(':'));
            lib.folder = arg.substr(arg.find(':') + 1);
            if (!lib.folder.empty() && lib.folder.back() != '/') lib.folder += '/';
            libraries.push_back(lib);
        } else {
            return usage();
        }
    }
    if (libraries.empty() || count <= 0 || rounds <= 0) return usage();
    if (endgames.empty())
        for (const bb::Endgame& eg : bb::all_endgames())
            if (eg.men() == 4) endgames.push_back(&eg);

    std::mt19937_64 rng(20270104);
    std::vector<Position> positions;
    for (long long n = 0; n < count; ++n) positions.push_back(random_position(*endgames[rng() % endgames.size()], rng));
    if (!fens.empty()) {
        std::FILE* out = std::fopen(fens.c_str(), "w");
        if (out == nullptr) {
            std::fprintf(stderr, "bbspeed: cannot write %s\n", fens.c_str());
            return 1;
        }
        for (const Position& p : positions) std::fprintf(out, "%s\n", fen_of(p).c_str());
        std::fclose(out);
    }

    for (Library& lib : libraries) {
        // Its own copy of the library's state: each path is a library of its own.
        void* handle = dlopen(lib.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            lib.load = reinterpret_cast<Load>(dlsym(handle, "load_egbb_5men"));
            lib.dtm = reinterpret_cast<Probe>(dlsym(handle, "probe_egbb_5men"));
            lib.fifty = reinterpret_cast<Probe>(dlsym(handle, "probe_egbb_fifty"));
            lib.wdl = reinterpret_cast<Probe>(dlsym(handle, "probe_egbb_wdl"));
            lib.probe = wdl ? lib.wdl : lib.dtm;
        }
        if (lib.load == nullptr || lib.probe == nullptr) {
            std::fprintf(stderr, "bbspeed: %s: %s\n", lib.path.c_str(), handle ? "no probe entry points" : dlerror());
            return 1;
        }
        lib.load(lib.folder.data(), cache_mb << 20, load_type);
        // Warm: until every file that will answer has been checked, that is no more answers for
        // two seconds (a minute at most; ten seconds when nothing answers at all). Each entry
        // compared is warmed so: each kind of file is checked at its own first probe.
        const Probe timed = lib.probe;
        for (Probe entry : check ? std::vector<Probe>{lib.dtm, lib.fifty, lib.wdl} : std::vector<Probe>{timed}) {
            if (entry == nullptr) continue;
            lib.probe = entry;
            long long sum = 0;
            const auto began = std::chrono::steady_clock::now();
            auto changed = began;
            const auto since = [](std::chrono::steady_clock::time_point t) {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
            };
            for (long long before = -1; since(began) < 60 && !(lib.found == 0 && since(began) > 10);) {
                pass(lib, positions, lib.found, sum);
                if (lib.found != before) changed = std::chrono::steady_clock::now();
                else if (lib.found > 0 && since(changed) >= 2) break;
                before = lib.found;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            lib.sum = sum;
        }
        lib.probe = timed;
    }
    if (check) return compare(libraries, positions);
    for (int round = 0; round < rounds; ++round)
        for (Library& lib : libraries) {
            long long found, sum;
            const auto start = std::chrono::steady_clock::now();
            pass(lib, positions, found, sum, threads);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lib.rates.push_back(static_cast<double>(positions.size()) / seconds);
            if (found != lib.found || sum != lib.sum)
                std::fprintf(stderr, "bbspeed: %s answered otherwise in round %d\n", lib.path.c_str(), round + 1);
        }
    std::printf("%zu positions of %zu endgames, cache %d MB, load type %d, %d rounds, %d thread%s\n",
                positions.size(), endgames.size(), cache_mb, load_type, rounds, threads, threads == 1 ? "" : "s");
    for (Library& lib : libraries) {
        std::sort(lib.rates.begin(), lib.rates.end());
        std::printf("%-50s best %9.0f  median %9.0f probes/s  answered %lld  sum %lld\n", lib.path.c_str(),
                    lib.rates.back(), lib.rates[lib.rates.size() / 2], lib.found, lib.sum);
    }
    return 0;
}
