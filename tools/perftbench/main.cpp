// Times perft: leaves, milliseconds and leaves per second.
//
//   perftbench [depth [runs [fen]]]     perft() as the console runs it
//   perftbench --make-all [depth ...]   every leaf made and taken back, as in a search
//
// A FEN with file letters in its castling field is set up as Chess960.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "frontend/startup.h"

namespace {

// make_move and take_back on every move of the tree, the leaves included.
std::uint64_t perft_make_all(int depth) {
    if (depth == 0) return 1;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        total += perft_make_all(depth - 1);
        take_back();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    bool make_all = false;
    if (arg < argc && std::strcmp(argv[arg], "--make-all") == 0) {
        make_all = true;
        ++arg;
    }
    const int depth = arg < argc ? std::atoi(argv[arg++]) : 6;
    const int runs = arg < argc ? std::atoi(argv[arg++]) : 3;
    const char* fen = arg < argc ? argv[arg] : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

    char compact[128];
    int file_letters = 0;
    if (!compact_from_fen(fen, compact, sizeof compact, &file_letters)) {
        std::printf("not a usable FEN: %s\n", fen);
        return 1;
    }
    std::strcpy(pos.variant, file_letters ? "fischerandom" : "normal");
    std::strcpy(settings.castling_notation, file_letters ? "HAha" : "OO");
    if (!start_engine()) {
        std::printf("no memory for the tables\n");
        return 1;
    }
    setup_position(compact);
    pos.ply = 0;

    std::printf("%s, depth %d, %s\n", fen, depth, make_all ? "every leaf made" : "perft()");
    double best = 0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t nodes = make_all ? perft_make_all(depth) : perft(depth);
        const auto stop = std::chrono::steady_clock::now();
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();
        const double rate = ms > 0 ? static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms) : 0.0;
        if (rate > best) best = rate;
        std::printf("nodes %llu  ms %lld  leaves/s %.0f\n", static_cast<unsigned long long>(nodes), ms, rate);
    }
    std::printf("best leaves/s %.0f\n", best);
    return 0;
}
