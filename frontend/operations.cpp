/*
 * Carries out the operations that work on the one global position, the settings and the engine's
 * tables: playing and reading moves, searching, setting up positions, and replacing the hash
 * table, book and bitbases. Set-ups check the text before they touch the board and write the
 * halfmove clock last. Functions that can fail report it through their result and print nothing
 * themselves.
 */
#include "frontend/operations.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/moveline.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/result.h"
#include "board/config.h"
#include "board/position.h"
#include "book/bitbases.h"
#include "book/book.h"
#include "frontend/movetext.h"
#include "frontend/settings.h"
#include "search/engine.h"

int history_has_room() { return pos.hply < GAME_HISTORY_LIMIT; }

namespace {

// The plies of a new position's game that were played before its set-up (hply 0). The
// repetition scan reads history from hply - fifty on, never before record 0, so they count for
// the rule and the scan stays within the records there are.
void set_halfmove_clock(int plies) {
    pos.fifty = plies < 0 ? 0 : plies > FEN_HALFMOVE_MAX ? FEN_HALFMOVE_MAX : plies;
}

}  // namespace

// Answers 0 when the history is full, when no generated move matches, or when make_move refuses
// the one that does. The generated move's own score is passed on, so callers need only squares and
// type.
int make_input_move(int from, int to, int type) {
    if (!history_has_room()) return 0;
    Move list[MAX_MOVES];
    pos.ply = 0;
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        if (m.from == from && m.to == to && m.type == type) return make_move(m.from, m.to, m.type, m.score);
    }
    return 0;
}

void announce_result() {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    check_game_result(count, list);
}

int move_from_text(const char* text, int king_takes_rook, Move* move) {
    int from = 0;
    int to = 0;
    const int shape = squares_from_word(text, &from, &to);
    if (shape != WORD_SQUARES) return shape;
    // The files decide the wing: with the king on e1 and its rook on h1, "e1h1" compares 7 with 4
    // and becomes castling to g1.
    const int side = pos.side;
    // No other move looks like the king taking its own rook.
    if (king_takes_rook && from == pos.king_square[side] && pos.piece[to] == ROOK && pos.color[to] == side) {
        *move = Move{from, castle_target(side, (to & 7) > (from & 7)), MOVE_CASTLE, 0};
        return WORD_SQUARES;
    }
    // A type of 0 from the classifier is stored as a normal move. Nothing here tests whether the
    // move can be played; make_input_move finds that out.
    const int type = move_type_from_text(from, to, text);
    *move = Move{from, to, type == 0 ? MOVE_NORMAL : type, 0};
    return WORD_SQUARES;
}

ThinkResult think_legal_move(const SearchLimits& limits, const SearchHooks& hooks, const Move& fallback) {
    ThinkResult r = engine_search(limits, hooks);
    // The fallback is returned without a check, so the caller must pass a legal move. The ponder
    // move goes too, because it answered the move being replaced.
    if ((hooks.allowed && !hooks.allowed(r.move)) || !move_is_legal_here(r.move)) {
        r.move = fallback;
        r.ponder = NO_MOVE;
    }
    return r;
}

void set_variant(const char* name) { std::snprintf(pos.variant, VARIANT_SIZE, "%s", name); }

int set_up_reachable(const char* compact, const char* castling_notation, int halfmove_clock) {
    // A refused text returns before setup_position, so the current position stays.
    if (!setup_text_is_legal(compact)) return SET_UP_UNREACHABLE;
    setup_position(compact, castling_notation);
    set_halfmove_clock(halfmove_clock);
    return SET_UP;
}

int set_up_fen(const char* fen, int chess960, const char* castling_notation, int* is_chess960) {
    char compact[1024];
    int file_letters = 0;
    // The FEN must be shorter than half the buffer, that is at most 511 characters.
    if (std::strlen(fen) >= sizeof compact / 2 || !compact_from_fen(fen, compact, sizeof compact, &file_letters))
        return SET_UP_BROKEN_FEN;
    // Both refusals come before the variant, the board and is_chess960 are written, so the
    // caller's flag is set only on success.
    if (!setup_text_is_legal(compact)) return SET_UP_UNREACHABLE;
    *is_chess960 = chess960 || file_letters;
    set_variant(*is_chess960 ? "fischerandom" : "normal");
    setup_position(compact, castling_notation);
    set_halfmove_clock(halfmove_clock_of_fen(fen));
    return SET_UP;
}

int hash_table_mb() {
    // Rounds up to whole megabytes: one byte over 16 MB counts as 17 before clamping. The cast
    // widens the product before it can overflow 32 bits.
    return clamp_table_mb((static_cast<long long>(settings.hash_entries) * table_entry_bytes() + BYTES_PER_MB - 1) /
                          BYTES_PER_MB);
}

int resize_hash_table(int mb) {
    const std::uint32_t entries = hash_entries_from_mb(mb);
    // The setting changes only after the engine has accepted the size, so after a failure
    // hash_table_mb still reports the previous one.
    if (!engine_set_table(entries)) return 0;
    settings.hash_entries = entries;
    return 1;
}

void release_books() {
    if (book_loaded) free_book();
}

void reload_books() {
    // Released even when the book is switched off, so turning use_book off and reloading leaves no
    // book loaded.
    release_books();
    if (settings.use_book) load_book();
}

int release_bitbases() {
    // Nothing loaded counts as success.
    if (!bitbases_loaded) return 1;
    const int unloaded = unload_bitbases();
    // Cleared even when unloading reports failure, so a later call does not try to unload again.
    bitbases_loaded = 0;
    return unloaded;
}

int reload_bitbases() {
    // Loading goes ahead whatever the release answered, and the result tells only of the release,
    // not of the load.
    const int released = release_bitbases();
    load_bitbases();
    return released;
}
