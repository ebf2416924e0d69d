#include "board/legality.h"

#include "board/fen.h"
#include "board/position.h"

namespace {

struct Board {
    int piece[64];
    int color[64];
    int side;
};

// The placement and the side letter, read by setup_position's rules: digits skip squares,
// other letters than the twelve take up a square and leave it empty, anything else is skipped.
void read_board(const char* text, Board& b) {
    for (int sq = 0; sq < 64; ++sq) b.piece[sq] = b.color[sq] = EMPTY;
    int i = 0;
    int sq = 0;
    while (sq < 64 && text[i] != '\0') {
        const char ch = text[i++];
        if (ch >= '1' && ch <= '8') {
            sq += ch - '0';
            continue;
        }
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!letter || ch == 'a' || ch == 'z' || ch == 'A' || ch == 'Z') continue;
        b.piece[sq] = piece_of_letter(ch);
        if (b.piece[sq] != EMPTY) b.color[sq] = ch >= 'a' ? BLACK : WHITE;
        ++sq;
    }
    b.side = pos.side;  // any other side letter keeps it
    if (text[i] == 'w') b.side = WHITE;
    if (text[i] == 'b') b.side = BLACK;
}

bool on_board(int file, int row) { return file >= 0 && file < 8 && row >= 0 && row < 8; }

bool holds(const Board& b, int file, int row, int colour, int type) {
    const int sq = row * 8 + file;
    return on_board(file, row) && b.color[sq] == colour && b.piece[sq] == type;
}

// Whether colour attacks the square.
bool attacked(const Board& b, int target, int colour) {
    const int f = file_of(target);
    const int r = row_of(target);
    // A white pawn attacks upwards (towards row 0): it stands one row below the target.
    const int pawn_row = colour == WHITE ? r + 1 : r - 1;
    if (holds(b, f - 1, pawn_row, colour, PAWN) || holds(b, f + 1, pawn_row, colour, PAWN)) return true;
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& d : knight)
        if (holds(b, f + d[0], r + d[1], colour, KNIGHT)) return true;
    static const int line[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        const int slider = d < 4 ? ROOK : BISHOP;
        int x = f + line[d][0];
        int y = r + line[d][1];
        if (holds(b, x, y, colour, KING)) return true;
        for (; on_board(x, y); x += line[d][0], y += line[d][1]) {
            const int sq = y * 8 + x;
            if (b.piece[sq] == EMPTY) continue;
            if (b.color[sq] == colour && (b.piece[sq] == slider || b.piece[sq] == QUEEN)) return true;
            break;
        }
    }
    return false;
}

}  // namespace

int setup_text_is_legal(const char* text) {
    if (!text) return 0;
    Board b;
    read_board(text, b);
    int king[2] = {NO_SQUARE, NO_SQUARE};
    int count[2][6] = {};
    for (int sq = 0; sq < 64; ++sq) {
        const int p = b.piece[sq];
        if (p == EMPTY) continue;
        const int c = b.color[sq];
        ++count[c][p];
        if (p == KING) king[c] = sq;
        if (p == PAWN && (row_of(sq) == 0 || row_of(sq) == 7)) return 0;
    }
    static const int start_count[5] = {8, 2, 2, 2, 1};
    for (int c = BLACK; c <= WHITE; ++c) {
        if (count[c][KING] != 1) return 0;
        int men = 0;
        int promoted = 0;
        for (int p = PAWN; p <= KING; ++p) men += count[c][p];
        for (int p = KNIGHT; p < KING; ++p)
            if (count[c][p] > start_count[p]) promoted += count[c][p] - start_count[p];
        // Every piece beyond the starting set is a pawn that promoted.
        if (men > 16 || count[c][PAWN] > 8 || promoted > 8 - count[c][PAWN]) return 0;
    }
    // The side that just moved cannot have left its king in check.
    return attacked(b, king[1 - b.side], b.side) ? 0 : 1;
}
