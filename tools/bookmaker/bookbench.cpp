// bookbench: how long one book walk takes. Writes a book of random legal lines (made with the
// engine's own generator) into a scratch folder, loads it as the engine does and times the walk
// for a position at the root of every line and for one that no line reaches.
//   bookbench [LINES] [PLIES] [WALKS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/config.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/rebel.h"
#include "frontend/startup.h"
#include "tools/bookmaker/book_writer.h"

namespace {


std::string square_text(int sq) {
    return std::string(1, static_cast<char>('a' + (sq & 7))) + static_cast<char>('0' + 8 - (sq >> 3));
}

// One random legal line from the initial position, as coordinate moves (promotions skipped).
std::string random_line(std::mt19937& generator, int plies) {
    setup_position(START_POSITION);
    std::string line;
    for (int ply = 0; ply < plies; ++ply) {
        Move list[MAX_MOVES];
        int count = generate_moves(list);
        std::vector<Move> legal;
        for (int i = 0; i < count; ++i) {
            if (list[i].type >= MOVE_PROMO_Q || !make_move(list[i].from, list[i].to, list[i].type, 0)) continue;
            take_back();
            legal.push_back(list[i]);
        }
        if (legal.empty()) break;
        const Move& m = legal[generator() % legal.size()];
        make_move(m.from, m.to, m.type, 0);
        line += square_text(m.from) + square_text(m.to) + " ";
    }
    return line;
}

double microseconds_per_walk(int walks) {
    BookCandidate list[MAX_BOOK_CANDIDATES];
    auto begin = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < walks; ++i) found += rebel_candidates(list, MAX_BOOK_CANDIDATES);
    auto end = std::chrono::steady_clock::now();
    if (found < 0) std::printf("?");
    return std::chrono::duration<double, std::micro>(end - begin).count() / walks;
}

}  // namespace

int main(int argc, char** argv) {
    int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    int plies = argc > 2 ? std::atoi(argv[2]) : 24;
    int walks = argc > 3 ? std::atoi(argv[3]) : 50;
    if (lines < 1 || plies < 1 || walks < 1) return 2;

    char folder[] = "/tmp/bookbench_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 1;
    if (!start_engine()) return 1;
    std::mt19937 generator(2024);
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i) text.push_back(random_line(generator, plies));
    std::vector<unsigned char> bytes;
    std::string bad;
    if (!bookmaker::book_bytes(text, &bytes, &bad) || !bookmaker::write_random_files("", 1) ||
        !bookmaker::write_bytes("main.bin", bytes))
        return 1;
    std::strcpy(settings.mainbook, "main.bin");
    std::strcpy(settings.tourbook, "none.bin");
    load_book();

    setup_position(START_POSITION);
    double at_root = microseconds_per_walk(walks);
    setup_position("8/8/8/4k3/8/8/8/4K3w--");  // no line reaches it: every line is replayed
    double missing = microseconds_per_walk(walks);
    std::printf("book: %d lines of %d plies, %zu bytes\n", lines, plies, bytes.size());
    std::printf("walk, initial position: %.1f us\n", at_root);
    std::printf("walk, position not in the book: %.1f us\n", missing);

    free_book();
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
