// Shared set-up for the evaluation tests: positions from FEN, a small cache, neutral search state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "eval/trace.h"
#include "test_start.h"

// Sets up an ordinary FEN (move numbers optional) with lazy evaluation off and no root material,
// as before any search. Also fills the pawn ranks for the term functions.
inline void eval_setup(const char* fen) {
    static bool ready = false;
    if (!ready) {
        ASSERT_TRUE(start_test_engine());
        ready = true;
    }
    if (eval_cache.count == 0) {
        ASSERT_EQ(allocate_eval_cache(TEST_CACHE_ENTRIES), 1);
    }
    char compact[256];
    int file_letters = 0;
    ASSERT_EQ(compact_from_fen(fen, compact, sizeof compact, &file_letters), 1) << fen;
    std::snprintf(pos.variant, sizeof pos.variant, "normal");
    setup_position(compact);
    lazy_eval_allowed = 0;
    for (int c = 0; c < 2; ++c) root_pawn_material[c] = root_piece_material[c] = 0;
    build_pawn_ranks();
}

// A full evaluation of the position as set up, never served from the cache.
inline int eval_full() {
    clear_eval_cache();
    return evaluate(-MATE, MATE);
}

inline EvalTrace eval_trace() {
    EvalTrace t;
    evaluate_traced(t);
    return t;
}

// Sum of one accumulator over all groups for one colour.
inline int trace_sum(const EvalTrace& t, int acc, int colour) {
    int s = 0;
    for (int g = 0; g < GROUP_COUNT; ++g) s += t.part[acc][g][colour];
    return s;
}

inline int sq(const char* name) { return square_from_text(name[0], name[1]); }

// The current position as an ordinary FEN; `mirrored` flips the ranks and swaps the colours,
// the side to move, the castling rights and the en-passant square with them.
inline std::string position_fen(bool mirrored) {
    static const char letters[2][7] = {{'p', 'n', 'b', 'r', 'q', 'k', '?'}, {'P', 'N', 'B', 'R', 'Q', 'K', '?'}};
    std::string out;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            int s = row * 8 + f;
            int from = mirrored ? flip(s) : s;
            if (pos.piece[from] == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) out += char('0' + empty);
            empty = 0;
            int c = mirrored ? 1 - pos.color[from] : pos.color[from];
            out += letters[c][pos.piece[from]];
        }
        if (empty) out += char('0' + empty);
        if (row < 7) out += '/';
    }
    int side = mirrored ? 1 - pos.side : pos.side;
    out += side == WHITE ? " w " : " b ";
    int castle = pos.castle;
    if (mirrored) castle = ((castle & 3) << 2) | ((castle >> 2) & 3);
    std::string rights;
    if (castle & CASTLE_WK) rights += 'K';
    if (castle & CASTLE_WQ) rights += 'Q';
    if (castle & CASTLE_BK) rights += 'k';
    if (castle & CASTLE_BQ) rights += 'q';
    out += rights.empty() ? "-" : rights;
    out += ' ';
    if (pos.ep == NO_SQUARE) {
        out += '-';
    } else {
        int ep = mirrored ? flip(pos.ep) : pos.ep;
        out += char('a' + (ep & 7));
        out += char('0' + 8 - (ep >> 3));
    }
    return out;
}
