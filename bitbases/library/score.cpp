/*
 * Turns a probe's loose numbers into men, and a file's value byte into a score for the side to
 * move. Arguments are checked before they are used as shift counts or stored, and the occupied
 * squares gathered on the way serve both to find duplicates and to test for check.
 */
#include "bitbases/library/score.h"

#include <cstdlib>

#include "bitbases/table.h"

namespace bitbases {

bool men_of_probe(int player, int white_king, int black_king, int piece1, int square1, int piece2, int square2,
                  int piece3, int square3, ProbeMen& men) {
    auto on_board = [](int sq) { return sq >= 0 && sq < 64; };
    if ((player != 0 && player != 1) || !on_board(white_king) || !on_board(black_king)) return false;
    men = ProbeMen{};
    men.side = player == 0 ? WHITE : BLACK;
    men.king[WHITE] = white_king;
    men.king[BLACK] = black_king;
    std::uint64_t used = (1ull << white_king) | (1ull << black_king);
    if (white_king == black_king) return false;
    const int codes[MAX_PIECES] = {piece1, piece2, piece3};
    const int squares[MAX_PIECES] = {square1, square2, square3};
    for (int i = 0; i < MAX_PIECES; ++i) {
        // An empty slot may lie between two pieces: men.count, not i, numbers the men, so they
        // stay packed.
        if (codes[i] == 0) continue;
        int colour, type;
        if (!piece_of_code(codes[i], colour, type) || !on_board(squares[i]) || (used >> squares[i] & 1)) return false;
        used |= 1ull << squares[i];
        men.colour[men.count] = colour;
        men.type[men.count] = type;
        men.square[men.count] = squares[i];
        ++men.count;
    }
    return !king_en_prise(men, used);
}

int bare_kings_score(const ProbeMen& men) {
    const int files = std::abs(file_of(men.king[WHITE]) - file_of(men.king[BLACK]));
    const int ranks = std::abs(rank_of(men.king[WHITE]) - rank_of(men.king[BLACK]));
    return files <= 1 && ranks <= 1 ? NOT_FOUND : 0;
}

int score_of_value(std::uint8_t value) {
    // A win in 3 is 5 plies and scores 32762; a loss in 3 is 6 plies and scores -32761.
    if (is_win(value)) return MATE - plies_to_mate(value);
    if (is_loss(value)) return -(MATE - plies_to_mate(value));
    return 0;
}

int score_of(const Answer& answer) { return answer.found ? score_of_value(answer.value) : NOT_FOUND; }

int fifty_score_of(const Answer& answer) {
    if (!answer.found) return NOT_FOUND;
    // The codes 127 and 255, decided but for the fifty-move rule, lie outside both ranges (1..100
    // and 128..228) and so score 0.
    if (fifty_win(answer.value)) return FIFTY_SCORE + fifty_plies(answer.value);
    if (fifty_loss(answer.value)) return -(FIFTY_SCORE + fifty_plies(answer.value));
    return 0;
}

}  // namespace bitbases
