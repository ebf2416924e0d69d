/*
 * Ends the game in order of precedence, printing one result line at most. The moves are tried
 * first, so a mate on the hundredth quiet ply is reported as mate and not as a fifty-move draw.
 * The draw tests run only when some listed move can be played.
 */
#include "board/result.h"

#include <cstdio>

#include "board/attack.h"
#include "board/makemove.h"

namespace {

// Material sums of a lone minor piece.
constexpr int LONE_KNIGHT = piece_value[KNIGHT];
constexpr int LONE_BISHOP = piece_value[BISHOP];
// Above this a side has more than one minor piece (or a rook or queen).
constexpr int MORE_THAN_A_MINOR = piece_value[ROOK] - 1;

// The moves may be illegal, so each is tried on the board until one succeeds. Only a successful
// make_move is followed by take_back, which restores the position.
bool has_legal_move(int count, const Move* list) {
    for (int i = 0; i < count; ++i) {
        if (make_move(list[i].from, list[i].to, list[i].type, list[i].score)) {
            take_back();
            return true;
        }
    }
    return false;
}

int bishop_square(int c) {
    for (int sq = 0; sq < 64; ++sq)
        if (pos.piece[sq] == BISHOP && pos.color[sq] == c) return sq;
    return NO_SQUARE;
}

bool insufficient_material() {
    if (pos.pawn_material[WHITE] || pos.pawn_material[BLACK]) return false;
    const int w = pos.piece_material[WHITE];
    const int b = pos.piece_material[BLACK];
    if (w > MORE_THAN_A_MINOR || b > MORE_THAN_A_MINOR) return false;
    // Black has one minor piece at most here, so a bare white king settles it.
    if (w == 0) return true;
    if ((w == LONE_KNIGHT || w == LONE_BISHOP) && b == 0) return true;
    if (w == LONE_BISHOP && b == LONE_BISHOP) {
        const int ws = bishop_square(WHITE);
        const int bs = bishop_square(BLACK);
        return ws != NO_SQUARE && bs != NO_SQUARE && square_color(ws) == square_color(bs);
    }
    return false;
}

}  // namespace

void check_game_result(int count, const Move* list) {
    if (!list) count = 0;
    if (!has_legal_move(count, list)) {
        if (in_check(pos.side))
            std::printf(pos.side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            std::printf("1/2-1/2 {Stalemate}\n");
        return;
    }
    if (repetitions() == 2) {
        std::printf("1/2-1/2 {Draw by repetition}\n");
        return;
    }
    // The counter runs in plies: 100 of them are fifty moves by each side.
    if (pos.fifty > 99) {
        std::printf("1/2-1/2 {Draw by 50 move rule}\n");
        return;
    }
    if (insufficient_material()) std::printf("1/2-1/2 {Draw by insufficient material}\n");
}
