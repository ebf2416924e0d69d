/*
 * Answers book lookups from a sorted file of 16-byte entries that stays on disk; the file handle,
 * the entry count and a random generator are the state kept between calls. Opening checks the size
 * and the key order and closes the file again on failure. A probe hashes the current Position,
 * finds the first entry with that key by binary search and turns each stored move into a legal
 * engine move. Moves without a legal counterpart or with weight 0 drop out, and the heaviest or a
 * weighted random one of the rest is played.
 */
#include "book/polyglot.h"

#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/files.h"
#include "book/message.h"

namespace {

// Files up to this many entries (16 MB, one sequential read) are checked for order in full at
// load; larger ones at a few evenly spread samples, so that a large book opens at once even from
// a cold disk. The probe never trusts the order anyway: it only takes entries whose key is the
// position's.
constexpr std::uint64_t FULL_ORDER_CHECK_ENTRIES = 1 << 20;
constexpr std::uint64_t ORDER_SAMPLES = 64;
// One read takes 4096 * 16 bytes = 64 KB, held on the stack by keys_in_order.
constexpr int CHECK_CHUNK_ENTRIES = 4096;

std::FILE* book_file = nullptr;
std::uint64_t entry_count = 0;
std::mt19937_64 random_source;

// Each shift moves the earlier bytes up, so the result does not depend on the host's byte order:
// 01 02 gives 0x0102 = 258. At most 8 bytes fit.
std::uint64_t read_be(const unsigned char* b, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[i];
    return v;
}

PolyglotEntry decode_entry(const unsigned char* b) {
    PolyglotEntry e;
    e.key = read_be(b, 8);
    e.move = static_cast<std::uint16_t>(read_be(b + 8, 2));
    e.weight = static_cast<std::uint16_t>(read_be(b + 10, 2));
    e.learn = static_cast<std::uint32_t>(read_be(b + 12, 4));
    return e;
}

// Reads `count` entries from index `first` into bytes; false on any read error.
bool read_raw(std::uint64_t first, std::uint64_t count, unsigned char* bytes) {
    const std::size_t bytes_wanted = static_cast<std::size_t>(count * POLYGLOT_ENTRY_BYTES);
    return seek_file(book_file, first * POLYGLOT_ENTRY_BYTES) &&
           std::fread(bytes, 1, bytes_wanted, book_file) == bytes_wanted;
}

bool read_key(std::uint64_t index, std::uint64_t* key) {
    unsigned char b[POLYGLOT_ENTRY_BYTES];
    if (!read_raw(index, 1, b)) return false;
    *key = read_be(b, 8);
    return true;
}

// Keys never go down along the file (in full for small files, at samples for large ones).
bool keys_in_order() {
    // Starts at the lowest possible key and carries over from chunk to chunk, so the pair at each
    // chunk border is compared too. Equal keys pass, because one position may have several
    // entries.
    std::uint64_t previous = 0;
    if (entry_count <= FULL_ORDER_CHECK_ENTRIES) {
        unsigned char chunk[CHECK_CHUNK_ENTRIES * POLYGLOT_ENTRY_BYTES];
        for (std::uint64_t first = 0; first < entry_count; first += CHECK_CHUNK_ENTRIES) {
            std::uint64_t n = entry_count - first < CHECK_CHUNK_ENTRIES ? entry_count - first : CHECK_CHUNK_ENTRIES;
            if (!read_raw(first, n, chunk)) return false;
            for (std::uint64_t i = 0; i < n; ++i) {
                std::uint64_t key = read_be(chunk + i * POLYGLOT_ENTRY_BYTES, 8);
                if (key < previous) return false;
                previous = key;
            }
        }
        return true;
    }
    for (std::uint64_t s = 0; s <= ORDER_SAMPLES; ++s) {
        std::uint64_t key;
        // Dividing before multiplying rounds the step down: 2,000,000 entries give a step of 31249
        // and a last sample at 1999936. That is why the final entry is read separately below.
        if (!read_key((entry_count - 1) / ORDER_SAMPLES * s, &key) || key < previous) return false;
        previous = key;
    }
    std::uint64_t last;
    return read_key(entry_count - 1, &last) && last >= previous;
}

// A failed check can leave the handle open; polyglot_open does the closing. entry_count must be
// set before keys_in_order, which takes its bounds from it.
int check_and_open(const char* name) {
    // A folder, a device or a pipe has no size to trust and is refused unread.
    int opened;
    std::uint64_t size = 0;
    book_file = open_regular_file(name, "rb", &opened, &size);
    if (opened == FILE_MISSING) return POLYGLOT_MISSING;
    if (opened == FILE_NOT_REGULAR) return POLYGLOT_NOT_A_FILE;
    if (book_file == nullptr) return POLYGLOT_UNREADABLE;
    if (size == 0) return POLYGLOT_EMPTY;
    if (size % POLYGLOT_ENTRY_BYTES != 0) return POLYGLOT_BAD_SIZE;
    entry_count = size / POLYGLOT_ENTRY_BYTES;
    // keys_in_order answers false both for a failed read and for a falling key; the stream's error
    // and end flags tell a short read from a wrong order.
    if (!keys_in_order()) return std::ferror(book_file) || std::feof(book_file) ? POLYGLOT_UNREADABLE : POLYGLOT_UNSORTED;
    return POLYGLOT_OK;
}

void print_status(int status, const char* name) {
    switch (status) {
    case POLYGLOT_OK:
        say_book_line(BOOK_STATUS_LINE, "Polyglot book loaded: %s, %llu entries", name,
                      static_cast<unsigned long long>(entry_count));
        return;
    case POLYGLOT_MISSING: say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: %s is missing", name); return;
    case POLYGLOT_NOT_A_FILE:
        say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: %s is not a regular file", name);
        return;
    case POLYGLOT_EMPTY: say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: %s is empty", name); return;
    case POLYGLOT_BAD_SIZE:
        say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: the size of %s is not a multiple of %d bytes",
                      name, POLYGLOT_ENTRY_BYTES);
        return;
    case POLYGLOT_UNSORTED:
        say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: %s is not sorted by key", name);
        return;
    default: say_book_line(BOOK_STATUS_LINE, "Polyglot book not loaded: %s cannot be read", name); return;
    }
}

// Square of the Position for a stored file and rank (0..7 each).
constexpr int square_of(int file, int rank) { return file + 8 * (7 - rank); }

// Stored promotion piece: 1 knight .. 4 queen.
constexpr int PROMOTION_TYPES[5] = {0, MOVE_PROMO_N, MOVE_PROMO_B, MOVE_PROMO_R, MOVE_PROMO_Q};

// The first legal move of the list matching from, to and the test on its type.
template <typename TypeTest>
int find_legal(int from, int to, TypeTest type_ok, Move* move) {
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        if (m.from != from || m.to != to || !type_ok(m.type)) continue;
        // make_move serves as the legality test. A refused move is skipped without take_back; an
        // accepted one is undone at once, so the Position ends as it began.
        if (!make_move(m.from, m.to, m.type, m.score)) continue;
        take_back();
        *move = m;
        return 1;
    }
    return 0;
}

}  // namespace

std::uint64_t polyglot_key() {
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) {
        int type = pos.piece[sq];
        if (type < PAWN || type > KING) continue;
        int kind = 2 * type + (pos.color[sq] == WHITE ? 1 : 0);
        // The Position counts rows from the eighth rank, the key table from the first, so sq ^ 56
        // flips the row. A white piece of type 1 on e4 (square 36) has kind 3 and uses index 64 *
        // 3 + 28 = 220.
        key ^= POLYGLOT_RANDOM[64 * kind + (sq ^ 56)];
    }
    // The order must match the table: index 768 is White's king side, 769 White's queen side, then
    // the same two for Black.
    const int rights[4] = {CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ};
    for (int i = 0; i < 4; ++i)
        if (pos.castle & rights[i]) key ^= POLYGLOT_RANDOM[POLYGLOT_CASTLE_KEYS + i];
    if (pos.ep >= 0 && pos.ep < 64) {
        // The pawn that moved two squares stands one row nearer the side to move than the
        // square behind it.
        int pushed = pos.ep + (pos.side == WHITE ? 8 : -8);
        int file = file_of(pos.ep);
        bool beside = false;
        bool pushed_pawn = pushed >= 0 && pushed < 64 && pos.piece[pushed] == PAWN && pos.color[pushed] != pos.side;
        for (int df : {-1, 1}) {
            int f = file + df;
            // Without the file test a neighbour could wrap to another row: one less than a4 (32)
            // is h5 (31).
            if (f < 0 || f > 7 || !pushed_pawn) continue;
            int sq = pushed + df;
            beside |= pos.piece[sq] == PAWN && pos.color[sq] == pos.side;
        }
        if (beside) key ^= POLYGLOT_RANDOM[POLYGLOT_EP_KEYS + file];
    }
    if (pos.side == WHITE) key ^= POLYGLOT_RANDOM[POLYGLOT_WHITE_KEY];
    return key;
}

int polyglot_open(const char* name) {
    // check_and_open overwrites the handle, so an earlier book has to be closed first.
    polyglot_close();
    random_source.seed(static_cast<std::uint64_t>(std::time(nullptr)) ^ static_cast<std::uint64_t>(std::clock()));
    int status = check_and_open(name);
    if (status != POLYGLOT_OK) polyglot_close();
    print_status(status, name);
    return status;
}

void polyglot_close() {
    if (book_file != nullptr) std::fclose(book_file);
    book_file = nullptr;
    entry_count = 0;
}

int polyglot_is_open() { return book_file != nullptr ? 1 : 0; }

int polyglot_entries(std::uint64_t key, PolyglotEntry* list, int max_count) {
    if (book_file == nullptr) return 0;
    // The first index whose key is not below `key`.
    std::uint64_t low = 0;
    std::uint64_t high = entry_count;
    // Entries before low have smaller keys and those from high on do not. Keys 3, 5, 5, 9 searched
    // for 5: mid 2 sets high to 2, mid 1 sets it to 1, mid 0 sets low to 1, the first 5. An absent
    // key ends at the next larger one or at entry_count.
    while (low < high) {
        std::uint64_t mid = low + (high - low) / 2;
        std::uint64_t k;
        if (!read_key(mid, &k)) return 0;
        if (k < key) low = mid + 1;
        else high = mid;
    }
    int count = 0;
    unsigned char b[POLYGLOT_ENTRY_BYTES];
    for (std::uint64_t i = low; i < entry_count && count < max_count; ++i) {
        if (!read_raw(i, 1, b)) return 0;
        PolyglotEntry e = decode_entry(b);
        // Equal keys are adjacent, so the first other key ends the run; for an absent key that is
        // the first entry read.
        if (e.key != key) break;
        list[count++] = e;
    }
    return count;
}

// From the lowest bit up, three bits each: to file, to rank, from file, from rank, promotion. 796
// = 512 + 256 + 24 + 4 reads as e2e4.
void polyglot_move_text(std::uint16_t raw, char* out) {
    out[0] = static_cast<char>('a' + (raw >> 6 & 7));
    out[1] = static_cast<char>('1' + (raw >> 9 & 7));
    out[2] = static_cast<char>('a' + (raw & 7));
    out[3] = static_cast<char>('1' + (raw >> 3 & 7));
    int promotion = raw >> 12 & 7;
    out[4] = promotion >= 1 && promotion <= 4 ? " nbrq"[promotion] : '\0';
    out[5] = '\0';
}

int polyglot_legal_move(std::uint16_t raw, Move* move) {
    int from = square_of(raw >> 6 & 7, raw >> 9 & 7);
    int to = square_of(raw & 7, raw >> 3 & 7);
    int promotion = raw >> 12 & 7;
    // Codes 5 to 7 name no piece and would index past the end of PROMOTION_TYPES.
    if (promotion > 4) return 0;

    // Castling is stored as the king taking its own rook; the engine's castling move goes to
    // the king's target square on the g- or c-file.
    int side = pos.side;
    if (promotion == 0 && pos.piece[from] == KING && pos.color[from] == side && pos.piece[to] == ROOK &&
        pos.color[to] == side) {
        int short_right = side == WHITE ? CASTLE_WK : CASTLE_BK;
        int long_right = side == WHITE ? CASTLE_WQ : CASTLE_BQ;
        int short_rook = pos.castle_rook[side == WHITE ? ROOK_WK : ROOK_BK];
        int long_rook = pos.castle_rook[side == WHITE ? ROOK_WQ : ROOK_BQ];
        int back_row = side == WHITE ? 56 : 0;
        int target = -1;
        // Both the right and the rook's square must agree. White's king side gives 56 + 6 = 62,
        // which is g1; Black's gives 6, which is g8.
        if ((pos.castle & short_right) && to == short_rook) target = back_row + 6;
        else if ((pos.castle & long_right) && to == long_rook) target = back_row + 2;
        if (target < 0) return 0;
        // The type test matters when the king starts beside its target square, where a plain king
        // step has the same from and to.
        return find_legal(from, target, [](int type) { return type == MOVE_CASTLE; }, move);
    }
    if (promotion != 0) {
        int wanted = PROMOTION_TYPES[promotion];
        return find_legal(from, to, [wanted](int type) { return type == wanted; }, move);
    }
    // A stored pawn move to the last row without a promotion code must not match one of the
    // generated promotions.
    return find_legal(from, to, [](int type) { return !is_promotion(type); }, move);
}

int choose_polyglot_entry(const int* weights, int count, std::uint64_t r, bool best) {
    if (best) {
        int heaviest = 0;
        for (int i = 1; i < count; ++i)
            if (weights[i] > weights[heaviest]) heaviest = i;
        return heaviest;
    }
    // Each weight takes a slice of the range as wide as itself. With weights 5, 3, 2 and r = 6,
    // the first slice is passed, r becomes 1, and 1 < 3 picks index 1.
    for (int i = 0; i < count; ++i) {
        if (r < static_cast<std::uint64_t>(weights[i])) return i;
        r -= static_cast<std::uint64_t>(weights[i]);
    }
    // Reached only when r is not below the sum of the weights.
    return count - 1;
}

void polyglot_lookup(PolyglotLookup* l) {
    l->key = polyglot_key();
    l->count = polyglot_entries(l->key, l->entries, MAX_POLYGLOT_ENTRIES);
    l->candidates = 0;
    l->total_weight = 0;
    for (int i = 0; i < l->count; ++i) {
        l->legal[i] = polyglot_legal_move(l->entries[i].move, &l->moves[i]) != 0;
        if (!l->legal[i] || l->entries[i].weight == 0) continue;
        // Candidates are numbered apart from entries: if entry 0 is illegal and entry 1 is
        // playable, candidate 0 refers to entry 1.
        l->candidate_entry[l->candidates] = i;
        l->candidate_weight[l->candidates++] = l->entries[i].weight;
        l->total_weight += l->entries[i].weight;
    }
}

int polyglot_probe(Move* move, bool best) {
    PolyglotLookup l;
    polyglot_lookup(&l);
    // Must come before the draw: without candidates total_weight is 0 and the modulo would divide
    // by zero. Each candidate weighs at least 1, so afterwards the total is positive.
    if (l.candidates == 0) return 0;
    int chosen = choose_polyglot_entry(l.candidate_weight, l.candidates, random_source() % l.total_weight, best);
    *move = l.moves[l.candidate_entry[chosen]];
    return 1;
}
