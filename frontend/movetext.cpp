#include "frontend/movetext.h"

namespace {

char file_letter(int sq) { return static_cast<char>('a' + (sq & 7)); }
char rank_digit(int sq) { return static_cast<char>('0' + 8 - (sq >> 3)); }
bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void move_text(const Move& m, char* out) {
    out[0] = file_letter(m.from);
    out[1] = rank_digit(m.from);
    out[2] = file_letter(m.to);
    out[3] = rank_digit(m.to);
    out[4] = (m.type >= MOVE_PROMO_Q && m.type <= MOVE_PROMO_N) ? "qrbn"[m.type - MOVE_PROMO_Q] : ' ';
    out[5] = '\0';
}

int squares_from_word(const char* word, int* from, int* to) {
    // Each test stops at the terminator, so a short word is never read past its end.
    if (!is_file(word[0]) || !is_digit(word[1]) || !is_file(word[2]) || !is_digit(word[3]))
        return WORD_NOT_A_MOVE;
    for (int i = 1; i <= 3; i += 2)
        if (word[i] == '0' || word[i] == '9') return WORD_BAD_RANK;
    *from = square_from_text(word[0], word[1]);
    *to = square_from_text(word[2], word[3]);
    return WORD_SQUARES;
}

int castle_target(int side, int king_side) {
    if (side == WHITE) return king_side ? G1 : C1;
    return king_side ? G8 : C8;
}
