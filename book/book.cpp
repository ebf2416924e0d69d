#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/rebel.h"

int book_loaded;
int book_misses;

namespace {

constexpr int MAX_BOOK_MISSES = 2;  // probes stop after the third miss in a row
constexpr int MAX_BOOK_HPLY = 59;   // no book once the game is this long
constexpr int BOOK_DRAW_MODULUS = 9999;
constexpr int BOOK_DRAW_MASK = 63;
constexpr int FILE_CELLS = 10;

// Square of the Position for a book board cell (10 x file + rank).
int square_of_cell(int cell) { return cell / FILE_CELLS + 8 * (8 - cell % FILE_CELLS); }

}  // namespace

void load_book() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int status = rebel_load();
    book_loaded = status == BOOK_OK || status == BOOK_NO_TOURBOOK;
}

void free_book() {
    rebel_free();
    book_loaded = 0;
}

void reset_book_misses() { book_misses = 0; }

int choose_book_candidate(int count, int r) {
    // Walks the list, wrapping around, until the draw is used up; the first candidate always
    // weighs something, so this ends.
    for (int i = 0;; i = (i + 1) % count) {
        r -= i < BOOK_WEIGHT_COUNT ? BOOK_WEIGHTS[i] : 0;
        if (r <= 0) return i;
    }
}

int book_move_from_candidate(const BookCandidate& candidate, Move* move) {
    int from = square_of_cell(candidate.from_cell);
    int to = square_of_cell(candidate.to_cell);
    int type = move_type_from_text(from, to, candidate.text);
    if (type == 0) type = MOVE_NORMAL;

    Move list[MAX_MOVES];
    int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        if (m.from != from || m.to != to || m.type != type) continue;
        if (!make_move(m.from, m.to, m.type, m.score)) continue;
        take_back();
        *move = m;
        return 1;
    }
    return 0;
}

int probe_book(Move* move) {
    // The search asks only for its own moves in normal chess; the variant is checked here too.
    if (!book_loaded || book_misses > MAX_BOOK_MISSES || pos.hply > MAX_BOOK_HPLY) return 0;
    if (std::strcmp(pos.variant, "normal") != 0) return 0;

    BookCandidate list[MAX_BOOK_CANDIDATES];
    int count = rebel_candidates(list, MAX_BOOK_CANDIDATES);
    int r = (std::rand() % BOOK_DRAW_MODULUS) & BOOK_DRAW_MASK;
    if (count == 0) {
        ++book_misses;
        return 0;
    }
    book_misses = 0;
    if (!book_move_from_candidate(list[choose_book_candidate(count, r)], move)) return 0;
    std::printf("0 0 0 0 Book move\n");
    return 1;
}
