#include "frontend/operations.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/position.h"
#include "eval/cache.h"
#include "search/hash.h"

void set_variant(const char* name) { std::snprintf(pos.variant, VARIANT_SIZE, "%s", name); }

int set_up_reachable(const char* compact, const char* castling_notation) {
    if (!setup_text_is_legal(compact)) return SET_UP_UNREACHABLE;
    setup_position(compact, castling_notation);
    return SET_UP;
}

int set_up_fen(const char* fen, int chess960, const char* castling_notation, int* is_chess960) {
    char compact[1024];
    int file_letters = 0;
    if (std::strlen(fen) >= sizeof compact / 2 || !compact_from_fen(fen, compact, sizeof compact, &file_letters))
        return SET_UP_BROKEN_FEN;
    if (!setup_text_is_legal(compact)) return SET_UP_UNREACHABLE;
    *is_chess960 = chess960 || file_letters;
    set_variant(*is_chess960 ? "fischerandom" : "normal");
    setup_position(compact, castling_notation);
    return SET_UP;
}

void clear_tables() {
    clear_hash_table();
    clear_eval_cache();
}
