// bookmaker: makes Rebel-format book fixtures.
//   bookmaker random DIR [SEED]     writes DIR/random1.bin and DIR/random2.bin
//   bookmaker book OUT [LINES]      writes the book of the move lines in LINES (or stdin)
// A line holds coordinate moves from the initial position ("e2e4 e7e5 g1f3"); a move written
// with a trailing '-' is stored as a way to later positions only; '#' starts a comment.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bookmaker/book_writer.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: bookmaker random DIR [SEED] | bookmaker book OUT [LINES]\n");
    return 2;
}

int make_random(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string dir = argv[2];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (!bookmaker::write_random_files(dir, seed)) {
        std::fprintf(stderr, "bookmaker: cannot write the random files in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

int make_book(int argc, char** argv) {
    if (argc < 3) return usage();
    std::FILE* in = stdin;
    if (argc > 3 && (in = std::fopen(argv[3], "r")) == nullptr) {
        std::fprintf(stderr, "bookmaker: cannot read %s\n", argv[3]);
        return 1;
    }
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    lines.push_back(line);
    if (in != stdin) std::fclose(in);

    std::vector<unsigned char> bytes;
    std::string bad;
    if (!bookmaker::book_bytes(lines, &bytes, &bad)) {
        std::fprintf(stderr, "bookmaker: not a move: %s\n", bad.c_str());
        return 1;
    }
    if (!bookmaker::write_bytes(argv[2], bytes)) {
        std::fprintf(stderr, "bookmaker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "random") return make_random(argc, argv);
    if (command == "book") return make_book(argc, argv);
    return usage();
}
