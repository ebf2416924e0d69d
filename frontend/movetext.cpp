/*
 * Converts between board squares and coordinate text in both directions. A square holds its file
 * in the low three bits and its row, counted down from rank 8, above them. uci_move_text reuses
 * the fixed layout of move_text and cuts its trailing blank, while thinking_move_text formats its
 * own text and leaves Chess960 castling to chess960_castling_text. Reading checks only shape and
 * rank, not whether the move can be played.
 */
#include "frontend/movetext.h"

#include <cstdio>

#include "board/makemove.h"

namespace {

char file_letter(int sq) { return static_cast<char>('a' + (sq & 7)); }
// Row 0 is rank 8: square 52 lies in row 6 and column 4, so it reads "e2".
char rank_digit(int sq) { return static_cast<char>('0' + 8 - (sq >> 3)); }
bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void move_text(const Move& m, char* out) {
    out[0] = file_letter(m.from);
    out[1] = rank_digit(m.from);
    out[2] = file_letter(m.to);
    out[3] = rank_digit(m.to);
    // The promotion types must stay consecutive and in the order of these letters, since the
    // difference is the index.
    out[4] = (m.type >= MOVE_PROMO_Q && m.type <= MOVE_PROMO_N) ? "qrbn"[m.type - MOVE_PROMO_Q] : ' ';
    out[5] = '\0';
}

int squares_from_word(const char* word, int* from, int* to) {
    // Each test stops at the terminator, so a short word is never read past its end.
    if (!is_file(word[0]) || !is_digit(word[1]) || !is_file(word[2]) || !is_digit(word[3]))
        return WORD_NOT_A_MOVE;
    // Indices 1 and 3 are the rank digits; "e0e4" is refused here with from and to still unset.
    for (int i = 1; i <= 3; i += 2)
        if (word[i] == '0' || word[i] == '9') return WORD_BAD_RANK;
    *from = square_from_text(word[0], word[1]);
    *to = square_from_text(word[2], word[3]);
    return WORD_SQUARES;
}

// These are the king's target squares, whatever file king and rook start on.
int castle_target(int side, int king_side) {
    if (side == WHITE) return king_side ? G1 : C1;
    return king_side ? G8 : C8;
}

const char* chess960_castling_text(const Move& m) {
    if (!variant_is("fischerandom") || m.type != MOVE_CASTLE) return nullptr;
    if (castles_king_side(m.to)) return "O-O";
    if (castles_queen_side(m.to)) return "O-O-O";
    return nullptr;
}

void thinking_move_text(const Move& m, char* out) {
    if (variant_is("fischerandom") && m.type == MOVE_CASTLE) {
        const char* castling = chess960_castling_text(m);
        // A null text must not reach the %s, so a castling move to neither side's target becomes
        // an empty string.
        std::snprintf(out, THINKING_MOVE_SIZE, "%s", castling ? castling : "");
        return;
    }
    const char from_file = file_letter(m.from);
    const char to_file = file_letter(m.to);
    const char from_rank = rank_digit(m.from);
    const char to_rank = rank_digit(m.to);
    if (m.type >= MOVE_PROMO_Q && m.type <= MOVE_PROMO_N)
        std::snprintf(out, THINKING_MOVE_SIZE, "%c%c%c%c=%c", from_file, from_rank, to_file, to_rank,
                      "qrbn"[m.type - MOVE_PROMO_Q]);
    else
        std::snprintf(out, THINKING_MOVE_SIZE, "%c%c%c%c", from_file, from_rank, to_file, to_rank);
}

void uci_move_text(const Move& m, int chess960, char* out) {
    if (chess960 && m.type == MOVE_CASTLE) {
        const bool white = m.to == G1 || m.to == C1;
        const bool king_side = castles_king_side(m.to);
        // The colour comes from the target square, not from the side to move, so it also holds for
        // moves further down a line. A king on e1 castling with the rook on h1 is written "e1h1".
        const int rook = pos.castle_rook[white ? (king_side ? ROOK_WK : ROOK_WQ) : (king_side ? ROOK_BK : ROOK_BQ)];
        Move as_capture = m;
        as_capture.to = rook;
        as_capture.type = MOVE_NORMAL;
        move_text(as_capture, out);
    } else {
        move_text(m, out);
    }
    if (out[4] == ' ') out[4] = '\0';
}
