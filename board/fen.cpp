#include "board/fen.h"

#include <cstring>

#include "board/config.h"
#include "board/position.h"
#include "board/zobrist.h"

int piece_of_letter(char ch) {
    switch (ch | 0x20) {
        case 'p': return PAWN;
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        case 'k': return KING;
        default: return EMPTY;
    }
}

namespace {

// Resets run by every set-up, in order of registration.
constexpr int MAX_SETUP_RESETS = 16;
void (*setup_resets[MAX_SETUP_RESETS])() = {};
int setup_reset_count = 0;

bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_file_letter(char ch) { return (ch >= 'a' && ch <= 'h') || (ch >= 'A' && ch <= 'H'); }
bool is_rank_digit(char ch) { return ch >= '1' && ch <= '8'; }

// Reads the placement from text[i]; answers the index after it. Rooks met in square order
// become the queen-side and then the king-side castling rook of their colour.
int read_placement(const char* text, int i) {
    int rooks_seen[2] = {0, 0};
    int sq = 0;
    while (sq < 64 && text[i] != '\0') {
        const char ch = text[i++];
        if (is_rank_digit(ch)) {
            sq += ch - '0';
            if (sq > 64) sq = 64;
            continue;
        }
        if (!is_letter(ch) || ch == 'a' || ch == 'z' || ch == 'A' || ch == 'Z') continue;
        const int p = piece_of_letter(ch);
        // Any other letter takes up its square but leaves it empty, so the board stays whole.
        if (p != EMPTY) {
            const int c = (ch >= 'a') ? BLACK : WHITE;
            pos.piece[sq] = p;
            pos.color[sq] = c;
            if (p == KING) {
                pos.king_square[c] = sq;
            } else {
                ++pos.piece_count[c][p];
                if (p == ROOK && rooks_seen[c] < 2) {
                    const int index = (c == BLACK ? ROOK_BQ : ROOK_WQ) + rooks_seen[c];
                    pos.castle_rook[index] = sq;
                    ++rooks_seen[c];
                }
            }
        }
        ++sq;
    }
    return i;
}

// Standard letters: the rights with the rooks in the corners.
int read_standard_castling(const char* text, int i, bool corners) {
    for (;; ++i) {
        switch (text[i]) {
            case 'K': pos.castle |= CASTLE_WK; if (corners) pos.castle_rook[ROOK_WK] = 63; break;
            case 'Q': pos.castle |= CASTLE_WQ; if (corners) pos.castle_rook[ROOK_WQ] = 56; break;
            case 'k': pos.castle |= CASTLE_BK; if (corners) pos.castle_rook[ROOK_BK] = 7; break;
            case 'q': pos.castle |= CASTLE_BQ; if (corners) pos.castle_rook[ROOK_BQ] = 0; break;
            default: return i;
        }
    }
}

// File letters: the rook's file compared with its king's file gives the side of the castling.
// A letter followed by a rank digit is the start of the en-passant field.
int read_file_castling(const char* text, int i) {
    for (; is_file_letter(text[i]) && !is_rank_digit(text[i + 1]); ++i) {
        const char ch = text[i];
        const int c = (ch >= 'a') ? BLACK : WHITE;
        const int file = (ch | 0x20) - 'a';
        const int k = pos.king_square[c];
        if (k < 0 || file == (k & 7)) continue;
        const int rook_sq = c == WHITE ? 56 + file : file;
        const bool king_side = file > (k & 7);
        if (c == WHITE) {
            pos.castle |= king_side ? CASTLE_WK : CASTLE_WQ;
            pos.castle_rook[king_side ? ROOK_WK : ROOK_WQ] = rook_sq;
        } else {
            pos.castle |= king_side ? CASTLE_BK : CASTLE_BQ;
            pos.castle_rook[king_side ? ROOK_BK : ROOK_BQ] = rook_sq;
        }
    }
    return i;
}

int read_castling(const char* text, int i, const char* notation) {
    const int start = i;
    if (!variant_is("fischerandom")) {
        pos.castle = 0;
        i = read_standard_castling(text, i, true);
    } else if (std::strcmp(notation, "OO") == 0) {
        // GUIs also send Chess960 rights as rook files ("HAha"); dropping them would make the
        // opponent's castling illegal, so file letters count here too.
        pos.castle = 0;
        i = read_standard_castling(text, i, false);
        i = read_file_castling(text, i);
    } else if (std::strcmp(notation, "HAha") == 0) {
        pos.castle = 0;
        i = read_file_castling(text, i);
    } else {
        // Unknown notation: the rights stay and the field is not read.
        return i;
    }
    // An empty run stands for one character, normally '-'.
    if (i == start && text[i] != '\0') ++i;
    return i;
}

// Whether the pawn that just moved can have passed over the square with a double step: on the
// sixth rank with White to move (the third with Black), the square and the pawn's start square
// behind it empty, the opponent's pawn on the square in front. Any other square would let a pawn
// make a capture that does not exist, so the set-up drops it and keeps the rest of the position.
bool en_passant_square_sound(int ep) {
    const int side = pos.side;
    if (row_of(ep) != (side == WHITE ? 2 : 5)) return false;
    const int start = side == WHITE ? ep - 8 : ep + 8;
    const int pawn = side == WHITE ? ep + 8 : ep - 8;
    return pos.color[ep] == EMPTY && pos.color[start] == EMPTY && pos.piece[pawn] == PAWN &&
           pos.color[pawn] == 1 - side;
}

void rebuild_castle_mask() {
    for (int sq = 0; sq < 64; ++sq) castle_mask[sq] = 15;
    if (pos.king_square[WHITE] >= 0) castle_mask[pos.king_square[WHITE]] = 12;
    if (pos.king_square[BLACK] >= 0) castle_mask[pos.king_square[BLACK]] = 3;
    castle_mask[pos.castle_rook[ROOK_WQ]] = 13;
    castle_mask[pos.castle_rook[ROOK_WK]] = 14;
    castle_mask[pos.castle_rook[ROOK_BQ]] = 7;
    castle_mask[pos.castle_rook[ROOK_BK]] = 11;
}

}  // namespace

void register_setup_reset(void (*reset)()) {
    if (!reset || setup_reset_count == MAX_SETUP_RESETS) return;
    for (int i = 0; i < setup_reset_count; ++i)
        if (setup_resets[i] == reset) return;
    setup_resets[setup_reset_count++] = reset;
}

void setup_position(const char* text, const char* castling_notation) {
    if (!text) text = "";
    for (int sq = 0; sq < 64; ++sq) {
        pos.piece[sq] = EMPTY;
        pos.color[sq] = EMPTY;
    }
    std::memset(pos.piece_count, 0, sizeof pos.piece_count);
    // A colour without a king letter has no king square.
    pos.king_square[WHITE] = NO_SQUARE;
    pos.king_square[BLACK] = NO_SQUARE;

    int i = read_placement(text, 0);

    // Side to move: any other character leaves it as it was.
    if (text[i] != '\0') {
        if (text[i] == 'w') pos.side = WHITE;
        if (text[i] == 'b') pos.side = BLACK;
        ++i;
    }

    i = read_castling(text, i, castling_notation ? castling_notation : "");
    rebuild_castle_mask();

    pos.ep = NO_SQUARE;
    if (text[i] >= 'a' && text[i] <= 'h' && is_rank_digit(text[i + 1])) {
        const int ep = square_from_text(text[i], text[i + 1]);
        if (en_passant_square_sound(ep)) pos.ep = ep;
    }

    update_material();
    pos.fifty = 0;
    pos.hply = 0;
    rebuild_board_sets();
    pos.hash = position_key();

    for (int r = 0; r < setup_reset_count; ++r) setup_resets[r]();
}

void setup_position(const char* text) { setup_position(text, settings.castling_notation); }

namespace {

// One blank-separated word of fen from *at; answers its length (0 at the end).
std::size_t next_word(const char* fen, std::size_t& at, const char*& word) {
    while (fen[at] == ' ' || fen[at] == '\t' || fen[at] == '\n' || fen[at] == '\r') ++at;
    word = fen + at;
    std::size_t n = 0;
    while (fen[at] != '\0' && fen[at] != ' ' && fen[at] != '\t' && fen[at] != '\n' && fen[at] != '\r') {
        ++at;
        ++n;
    }
    return n;
}

// Eight ranks of eight squares, separated by '/', with piece letters and digits only.
bool placement_ok(const char* p, std::size_t n) {
    int ranks = 1;
    int squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = p[i];
        if (ch == '/') {
            if (squares != 8) return false;
            ++ranks;
            squares = 0;
        } else if (is_rank_digit(ch)) {
            squares += ch - '0';
        } else if (piece_of_letter(ch) != EMPTY) {
            ++squares;
        } else {
            return false;
        }
        if (squares > 8) return false;
    }
    return ranks == 8 && squares == 8;
}

// Files of the king and the rooks of colour c on its back rank; answers the number of rooks.
int back_rank(const char* placement, std::size_t n, int c, int& king, int rooks[8]) {
    const int wanted_rank = c == WHITE ? 7 : 0;
    int rank = 0;
    int file = 0;
    int count = 0;
    king = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = placement[i];
        if (ch == '/') {
            ++rank;
            file = 0;
            continue;
        }
        if (is_rank_digit(ch)) {
            file += ch - '0';
            continue;
        }
        if (rank == wanted_rank && file < 8) {
            const bool own = (c == WHITE) ? (ch >= 'A' && ch <= 'Z') : (ch >= 'a' && ch <= 'z');
            if (own && (ch | 0x20) == 'k') king = file;
            if (own && (ch | 0x20) == 'r') rooks[count++] = file;
        }
        ++file;
    }
    return count;
}

int king_file(const char* placement, std::size_t n, int c) {
    int king;
    int rooks[8];
    back_rank(placement, n, c, king, rooks);
    return king;
}

// File of the outermost rook of colour c on its back rank, on the king's side given; -1 if none.
int outer_rook_file(const char* placement, std::size_t n, int c, bool king_side) {
    int king;
    int rook_files[8];
    const int rooks = back_rank(placement, n, c, king, rook_files);
    if (king < 0) return -1;
    int best = -1;
    for (int r = 0; r < rooks; ++r) {
        const int f = rook_files[r];
        if (king_side && f > king && (best < 0 || f > best)) best = f;
        if (!king_side && f < king && (best < 0 || f < best)) best = f;
    }
    return best;
}

}  // namespace

int compact_from_fen(const char* fen, char* out, std::size_t out_size, int* file_letters) {
    if (file_letters) *file_letters = 0;
    if (!fen || !out || out_size == 0) return 0;
    out[0] = '\0';
    std::size_t at = 0;
    const char* placement;
    const char* side;
    const char* rights;
    const char* ep;
    const std::size_t np = next_word(fen, at, placement);
    const std::size_t ns = next_word(fen, at, side);
    std::size_t nr = next_word(fen, at, rights);
    std::size_t ne = next_word(fen, at, ep);

    if (!placement_ok(placement, np)) return 0;
    if (ns != 1 || (side[0] != 'w' && side[0] != 'b')) return 0;
    // Missing castling and en-passant fields read as '-'.
    if (nr == 0) {
        rights = "-";
        nr = 1;
    }
    if (ne == 0) {
        ep = "-";
        ne = 1;
    }
    if (!(ne == 1 && ep[0] == '-') && !(ne == 2 && ep[0] >= 'a' && ep[0] <= 'h' && is_rank_digit(ep[1])))
        return 0;

    // Castling letters: '-', or standard letters, or file letters (then standard letters are
    // turned into the files of the outermost rooks).
    char castling[16];
    std::size_t nc = 0;
    bool files = false;
    if (!(nr == 1 && rights[0] == '-')) {
        if (nr > 8) return 0;
        for (std::size_t i = 0; i < nr; ++i) {
            const char ch = rights[i];
            if (is_file_letter(ch)) {
                files = true;
            } else if (ch == 'K' || ch == 'Q' || ch == 'k' || ch == 'q') {
                // A standard letter whose king or rook is not on its standard square can only
                // mean the outermost rook of a Chess960 position.
                const int c = (ch == 'K' || ch == 'Q') ? WHITE : BLACK;
                const bool king_side = (ch | 0x20) == 'k';
                if (outer_rook_file(placement, np, c, king_side) != (king_side ? 7 : 0) ||
                    king_file(placement, np, c) != 4)
                    files = true;
            } else {
                return 0;
            }
        }
        for (std::size_t i = 0; i < nr; ++i) {
            char ch = rights[i];
            if (files && !is_file_letter(ch)) {
                const int c = (ch == 'K' || ch == 'Q') ? WHITE : BLACK;
                const int f = outer_rook_file(placement, np, c, (ch | 0x20) == 'k');
                if (f < 0) continue;
                ch = static_cast<char>((c == WHITE ? 'A' : 'a') + f);
            }
            castling[nc++] = ch;
        }
    }
    if (nc == 0) castling[nc++] = '-';

    const std::size_t total = np + 1 + nc + ne;
    if (total + 1 > out_size) return 0;
    std::size_t o = 0;
    std::memcpy(out + o, placement, np);
    o += np;
    out[o++] = side[0];
    std::memcpy(out + o, castling, nc);
    o += nc;
    std::memcpy(out + o, ep, ne);
    o += ne;
    out[o] = '\0';
    if (file_letters) *file_letters = files ? 1 : 0;
    return 1;
}

int halfmove_clock_of_fen(const char* fen) {
    if (!fen) return 0;
    std::size_t at = 0;
    const char* word = fen;
    std::size_t n = 0;
    for (int i = 0; i < 5; ++i) n = next_word(fen, at, word);
    if (n == 0) return 0;
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (word[i] < '0' || word[i] > '9') return 0;
        count = count * 10 + (word[i] - '0');
        if (count > FEN_HALFMOVE_MAX) count = FEN_HALFMOVE_MAX;
    }
    return count;
}

void set_side_to_move(int side) {
    if (pos.side == side) return;
    pos.hash ^= zobrist_side[pos.side] ^ zobrist_side[side];
    pos.side = side;
    if (pos.ep != NO_SQUARE) pos.hash ^= zobrist_ep[pos.ep];
    pos.ep = NO_SQUARE;
}

void compact_from_board(const char* board, int side, bool chess960, char* out) {
    int n = 0;
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) out[n++] = board[row * 8 + file];
        if (row < 7) out[n++] = '/';
    }
    out[n++] = side == WHITE ? 'w' : 'b';
    const int castling_start = n;
    for (int c = WHITE; c >= BLACK; --c) {
        const int back = c == WHITE ? 56 : 0;
        const char king = c == WHITE ? 'K' : 'k';
        const char rook = c == WHITE ? 'R' : 'r';
        int king_file = -1;
        for (int f = 0; f < 8; ++f)
            if (board[back + f] == king) king_file = f;
        if (king_file < 0 || (!chess960 && king_file != 4)) continue;
        int outer[2] = {-1, -1};  // king side, queen side
        for (int f = 0; f < 8; ++f) {
            if (board[back + f] != rook) continue;
            if (f > king_file && (outer[0] < 0 || f > outer[0])) outer[0] = f;
            if (f < king_file && (outer[1] < 0 || f < outer[1])) outer[1] = f;
        }
        if (!chess960) {
            if (outer[0] == 7) out[n++] = c == WHITE ? 'K' : 'k';
            if (outer[1] == 0) out[n++] = c == WHITE ? 'Q' : 'q';
            continue;
        }
        for (int side_index = 0; side_index < 2; ++side_index)
            if (outer[side_index] >= 0) out[n++] = static_cast<char>((c == WHITE ? 'A' : 'a') + outer[side_index]);
    }
    if (n == castling_start) out[n++] = '-';
    out[n++] = '-';
    out[n] = '\0';
}
