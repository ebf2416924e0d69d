#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/config.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/message.h"
#include "book/polyglot.h"
#include "book/rebel.h"

int book_loaded;
int book_misses;

namespace {

constexpr int MAX_BOOK_MISSES = 2;  // probes stop after the third miss in a row
constexpr int MAX_BOOK_HPLY = 59;   // no book once the game is this long
constexpr int BOOK_DRAW_MODULUS = 9999;
constexpr int BOOK_DRAW_MASK = 63;
constexpr int FILE_CELLS = 10;

int rebel_ready;  // the Rebel book loaded without error

// The comparison is exact: any text other than lower-case "on" leaves the weighted draw in force.
bool polybest_on() { return std::strcmp(settings.polybest, "on") == 0; }

// Square of the Position for a book board cell (10 x file + rank).
int square_of_cell(int cell) { return cell / FILE_CELLS + 8 * (8 - cell % FILE_CELLS); }

}  // namespace

void load_book() {
    free_book();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int status = rebel_load();
    // A missing tourbook still leaves the Rebel book usable, so that status counts as ready too.
    rebel_ready = status == BOOK_OK || status == BOOK_NO_TOURBOOK;
    if (settings.polybook[0] != '\0') polyglot_open(settings.polybook);
    book_loaded = rebel_ready || polyglot_is_open();
}

void free_book() {
    rebel_free();
    polyglot_close();
    rebel_ready = 0;
    book_loaded = 0;
}

void reset_book_misses() { book_misses = 0; }

// The count must be at least 1, or the remainder divides by zero. With two candidates, weights 8
// and 4, r = 20 goes to 12, 8 and then 0, which picks index 0 on the second round. Because the
// test is r <= 0, the first candidate gets the nine draws 0..8 in the first round and the second
// gets 9..12.
int choose_book_candidate(int count, int r) {
    // Walks the list, wrapping around, until the draw is used up; the first candidate always
    // weighs something, so this ends.
    for (int i = 0;; i = (i + 1) % count) {
        r -= i < BOOK_WEIGHT_COUNT ? BOOK_WEIGHTS[i] : 0;
        if (r <= 0) return i;
    }
}

int book_move_from_candidate(const BookCandidate& candidate, Move* move) {
    // Cell 42 is e2: file 4, rank 2, hence square 4 + 8 * 6 = 52, counting from a8 = 0.
    int from = square_of_cell(candidate.from_cell);
    int to = square_of_cell(candidate.to_cell);
    int type = move_type_from_text(from, to, candidate.text);
    // The generated move must match in type as well, so a text that yields no type is looked for
    // as a normal move.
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
    if (!book_loaded || book_misses > MAX_BOOK_MISSES || pos.hply > MAX_BOOK_HPLY) return 0;
    // A probe counts as a miss only if some book was consulted. With just the Rebel book loaded, a
    // variant game leaves the counter alone.
    bool asked = false;

    // The Polyglot key holds the whole position, so any variant may be looked up.
    if (polyglot_is_open()) {
        asked = true;
        if (polyglot_probe(move, polybest_on())) {
            book_misses = 0;
            say_book_line(BOOK_MOVE_LINE, "0 0 0 0 Book move");
            return 1;
        }
    }

    if (rebel_ready && variant_is("normal")) {
        asked = true;
        BookCandidate list[MAX_BOOK_CANDIDATES];
        int count = rebel_candidates(list, MAX_BOOK_CANDIDATES);
        // The remainder is 0..9998 and the mask keeps its low six bits. Draws 0..14 come from 157
        // of those values and the others from 156, so the 64 draws are nearly even.
        int r = (std::rand() % BOOK_DRAW_MODULUS) & BOOK_DRAW_MASK;
        if (count > 0) {
            // A candidate that is no legal move is not played, and is no miss either.
            book_misses = 0;
            if (!book_move_from_candidate(list[choose_book_candidate(count, r)], move)) return 0;
            say_book_line(BOOK_MOVE_LINE, "0 0 0 0 Book move");
            return 1;
        }
    }

    // One miss is counted per probe, even when both books were asked.
    if (asked) ++book_misses;
    return 0;
}

namespace {

void print_polyglot_moves() {
    PolyglotLookup l;
    polyglot_lookup(&l);
    bool best = polybest_on();
    int heaviest = -1;
    // The chooser answers an index among the candidates, which candidate_entry turns into an index
    // of the entries printed below. With best set, the draw argument 0 is ignored.
    if (l.candidates > 0) heaviest = l.candidate_entry[choose_polyglot_entry(l.candidate_weight, l.candidates, 0, true)];
    std::printf("Polyglot book: key %016llx, %d entries%s\n", static_cast<unsigned long long>(l.key), l.count,
                best ? ", heaviest move" : "");
    for (int i = 0; i < l.count; ++i) {
        char text[6];
        polyglot_move_text(l.entries[i].move, text);
        unsigned weight = l.entries[i].weight;
        if (!l.legal[i]) {
            std::printf("%s %u illegal\n", text, weight);
            continue;
        }
        double share = 0.0;
        if (best) share = i == heaviest ? 100.0 : 0.0;
        else if (l.total_weight > 0) share = 100.0 * weight / static_cast<double>(l.total_weight);
        std::printf("%s %u %.1f%%\n", text, weight, share);
    }
}

void print_rebel_moves() {
    if (!variant_is("normal")) {
        std::printf("Rebel book: not used in this variant\n");
        return;
    }
    BookCandidate list[MAX_BOOK_CANDIDATES];
    int count = rebel_candidates(list, MAX_BOOK_CANDIDATES);
    std::printf("Rebel book: %d moves\n", count);
    // The chance of a candidate: how many of the draws 0..63 pick it.
    int picked[MAX_BOOK_CANDIDATES] = {};
    // An empty list must skip this loop because the chooser needs a candidate. With thirteen or
    // more candidates the weights add up to 24, so the first is picked by 0..8, 25..32 and 49..56:
    // 25 draws of 64, or 39.1%.
    for (int r = 0; r <= BOOK_DRAW_MASK && count > 0; ++r) ++picked[choose_book_candidate(count, r)];
    for (int i = 0; i < count; ++i) {
        Move m;
        int weight = i < BOOK_WEIGHT_COUNT ? BOOK_WEIGHTS[i] : 0;
        // The share of an illegal candidate is not spread over the others, since probe_book plays
        // nothing when it draws one.
        if (!book_move_from_candidate(list[i], &m))
            std::printf("%s %d illegal\n", list[i].text, weight);
        else
            std::printf("%s %d %.1f%%\n", list[i].text, weight, 100.0 * picked[i] / (BOOK_DRAW_MASK + 1));
    }
}

}  // namespace

void print_book_moves() {
    if (!book_loaded) {
        std::printf("No book loaded\n");
        return;
    }
    if (polyglot_is_open()) print_polyglot_moves();
    if (rebel_ready) print_rebel_moves();
}
