// The Polyglot book format (.bin): 16-byte entries sorted by key, each big-endian: key (8 bytes),
// move (2), weight (2), learn (4, unused). The file stays on disk; a probe finds the position's
// entries by binary search in it.
#pragma once

#include <cstdint>

#include "board/position.h"

constexpr int POLYGLOT_RANDOM_COUNT = 781;
// Published keys: 768 pieces, then castling, en-passant files and White to move.
extern const std::uint64_t POLYGLOT_RANDOM[POLYGLOT_RANDOM_COUNT];
constexpr int POLYGLOT_CASTLE_KEYS = 768;
constexpr int POLYGLOT_EP_KEYS = 772;
constexpr int POLYGLOT_WHITE_KEY = 780;

constexpr int POLYGLOT_ENTRY_BYTES = 16;
// Entries read per position; a sound book holds far fewer.
constexpr int MAX_POLYGLOT_ENTRIES = MAX_MOVES;

struct PolyglotEntry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint32_t learn;
};

// Load results; each prints its own start-up line.
enum PolyglotStatus {
    POLYGLOT_OK,
    POLYGLOT_MISSING,
    POLYGLOT_NOT_A_FILE,
    POLYGLOT_EMPTY,
    POLYGLOT_BAD_SIZE,
    POLYGLOT_UNSORTED,
    POLYGLOT_UNREADABLE,
};

// Key of the current Position. The en-passant file counts only when a pawn of the side to move
// stands beside the pawn that has just moved two squares (as the books are written, pins aside).
std::uint64_t polyglot_key();

// Opens the book file, checks it and says one status line (book/message.h); answers the status.
// The file stays open until polyglot_close. Seeds the book's own random generator.
int polyglot_open(const char* name);
void polyglot_close();
int polyglot_is_open();

// The open book's entries for `key`, in file order, at most max_count; answers their number.
// A read error answers 0.
int polyglot_entries(std::uint64_t key, PolyglotEntry* list, int max_count);

// The stored move as text: from and to square, and a promotion letter (castling stays king
// takes rook, as stored). out holds at least 6 characters.
void polyglot_move_text(std::uint16_t raw, char* out);
// The engine's legal move that the stored move stands for, written to *move; 0 when there is
// none. Leaves the Position as it found it.
int polyglot_legal_move(std::uint16_t raw, Move* move);

// Index among `count` (>= 1) weights, all > 0: the heaviest (the first of equals) when `best`,
// else the one whose share of the total holds the draw r (0 <= r < total).
int choose_polyglot_entry(const int* weights, int count, std::uint64_t r, bool best);

// The open book's entries for the current Position, each with the engine's legal move it stands
// for (legal[i] is 0 when there is none), and the candidates: the legal entries of weight > 0.
struct PolyglotLookup {
    std::uint64_t key;
    int count;
    PolyglotEntry entries[MAX_POLYGLOT_ENTRIES];
    Move moves[MAX_POLYGLOT_ENTRIES];
    bool legal[MAX_POLYGLOT_ENTRIES];
    int candidates;
    int candidate_entry[MAX_POLYGLOT_ENTRIES];  // entry index of each candidate
    int candidate_weight[MAX_POLYGLOT_ENTRIES];
    std::uint64_t total_weight;                // of the candidates
};
void polyglot_lookup(PolyglotLookup* lookup);

// A move of the open book for the current Position into *move (answers 1), or 0 when the
// position has no candidate. Prints nothing.
int polyglot_probe(Move* move, bool best);
