#include "book/rebel.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "board/position.h"
#include "book/files.h"
#include "book/message.h"

std::uint32_t book_random1[BOOK_RANDOM_COUNT];
std::uint32_t book_random2[BOOK_RANDOM_COUNT];
signed char book_board[BOOK_CELLS];
std::uint32_t book_key1;
std::uint32_t book_key2;
std::uint32_t book_start_key1;
std::uint32_t book_start_key2;

unsigned char* main_book_data;
std::size_t main_book_size;
unsigned char* tour_book_data;
std::size_t tour_book_size;

namespace {

constexpr int BLACK_CODE_OFFSET = 6;
constexpr int FILE_CELLS = 10;  // one file of the book board: border, ranks 1..8, border
constexpr int RANK_STEP = 1;    // one rank up on the same file
constexpr int KING_SIDE_STEP = 20;  // a king's castling move: two files

// Back rank from the a-file, as piece types.
constexpr int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

constexpr int book_code(int type, int colour) {
    return BOOK_WHITE_PAWN + type + (colour == BLACK ? BLACK_CODE_OFFSET : 0);
}

constexpr bool playing_cell(int cell) {
    return cell >= 0 && cell < BOOK_CELLS && cell % FILE_CELLS >= 1 && cell % FILE_CELLS <= 8;
}

const char* const STATUS_LINES[] = {
    "Rebel book loaded!",
    "Rebel book loaded but tourbook is missed, using only mainbook",
    "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!",
    "Missing obliged file mainbook. Rebel book not loaded!",
    "Error loading Rebel book!",
};

std::uint32_t read_le32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Reads both random files value by value, alternately; a short file leaves zeros.
int read_random_files() {
    int status;
    std::FILE* f1 = open_regular_file("random1.bin", "rb", &status);
    std::FILE* f2 = open_regular_file("random2.bin", "rb", &status);
    if (f1 == nullptr || f2 == nullptr) {
        if (f1 != nullptr) std::fclose(f1);
        if (f2 != nullptr) std::fclose(f2);
        return 0;
    }
    std::memset(book_random1, 0, sizeof book_random1);
    std::memset(book_random2, 0, sizeof book_random2);
    unsigned char bytes[4];
    for (int i = 0; i < BOOK_RANDOM_COUNT; ++i) {
        if (std::fread(bytes, 1, 4, f1) == 4) book_random1[i] = read_le32(bytes);
        if (std::fread(bytes, 1, 4, f2) == 4) book_random2[i] = read_le32(bytes);
    }
    std::fclose(f1);
    std::fclose(f2);
    compute_book_start_key();
    return 1;
}

// Length of an open file, or -1 when it cannot be found.
long file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long length = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

// A zero-filled block of length + 2 bytes holding the file's bytes; *read_count gets the
// number read (never more than length). nullptr after "memory failure" was reported.
unsigned char* read_book_file(std::FILE* f, long length, std::size_t* read_count) {
    unsigned char* block = nullptr;
    if (static_cast<unsigned long long>(length) < SIZE_MAX - 2)
        block = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(length) + 2, 1));
    else
        errno = ENOMEM;
    if (block == nullptr) {
        std::perror("memory failure");
        return nullptr;
    }
    std::size_t n = 0;
    int c;
    while (n < static_cast<std::size_t>(length) && (c = std::fgetc(f)) != EOF)
        block[n++] = static_cast<unsigned char>(c);
    *read_count = n;
    return block;
}

// How reading a whole book file can go, and what each way means for each book.
enum BookRead { READ_OK, READ_NOT_REGULAR, READ_NO_FILE, READ_EMPTY, READ_NO_MEMORY };
constexpr int MAIN_BOOK_STATUS[] = {BOOK_OK, BOOK_ERROR, BOOK_NO_MAINBOOK, BOOK_ERROR, BOOK_ERROR};
constexpr int TOUR_BOOK_STATUS[] = {BOOK_OK, BOOK_NO_TOURBOOK, BOOK_NO_TOURBOOK, BOOK_NO_TOURBOOK,
                                    BOOK_ERROR};

// Reads the whole file into *data (*size: its length + 2); the tournament book ends in its own
// end mark, the main book gets one.
int load_book_file(const char* name, const int (&status)[5], bool own_end_mark, unsigned char** data,
                   std::size_t* size) {
    // Only a regular file is read: a folder "opens" with a length near 2^63, a pipe never ends.
    int opened;
    std::FILE* f = open_regular_file(name, "rb", &opened);
    if (opened == FILE_NOT_REGULAR) return status[READ_NOT_REGULAR];
    if (f == nullptr) return status[READ_NO_FILE];
    const long length = file_length(f);
    if (length <= 0) {
        std::fclose(f);
        return status[READ_EMPTY];
    }
    std::size_t n = 0;
    unsigned char* block = read_book_file(f, length, &n);
    std::fclose(f);
    if (block == nullptr) return status[READ_NO_MEMORY];
    if (own_end_mark) {
        // The tournament book's own last two bytes are its end mark.
        if (n >= 1) block[n - 1] = BOOK_END_BYTE;
        if (n >= 2) block[n - 2] = BOOK_END_BYTE;
    } else {
        // An odd last byte cannot start a record: it becomes part of the end record.
        if (n % 2 == 1) block[n - 1] = BOOK_END_BYTE;
        block[n] = BOOK_END_BYTE;
        block[n + 1] = BOOK_END_BYTE;
    }
    *data = block;
    *size = static_cast<std::size_t>(length) + 2;
    return BOOK_OK;
}

int load_main_book() {
    return load_book_file(settings.mainbook, MAIN_BOOK_STATUS, false, &main_book_data, &main_book_size);
}

int load_tour_book() {
    return load_book_file(settings.tourbook, TOUR_BOOK_STATUS, true, &tour_book_data, &tour_book_size);
}

// Plays book move (from_byte, to_byte) on book_board, keeping (k1, k2) in step.
void replay_move(int from_byte, int to_byte, std::uint32_t* k1, std::uint32_t* k2) {
    int f = book_square_cell(from_byte & BOOK_SQUARE_MASK);
    int t = book_square_cell(to_byte & BOOK_SQUARE_MASK);
    int p = book_board[f];
    int c = book_board[t];
    *k1 ^= book_random1[p * BOOK_CELLS + f] ^ book_random1[p * BOOK_CELLS + t];
    *k2 ^= book_random2[p * BOOK_CELLS + f] ^ book_random2[p * BOOK_CELLS + t];
    book_board[t] = static_cast<signed char>(p);
    book_board[f] = BOOK_EMPTY;
    if (c != BOOK_EMPTY) {
        *k1 ^= book_random1[c * BOOK_CELLS + t];
        *k2 ^= book_random2[c * BOOK_CELLS + t];
    }

    // Castling and en passant move a second piece: the key is then rebuilt from the board.
    // Broken data may ask for cells off the board; those are left alone.
    bool king = p == BOOK_WHITE_KING || p == BOOK_BLACK_KING;
    int rook = p - 2;
    bool special = false;
    if (king && t - f == KING_SIDE_STEP) {
        if (playing_cell(t + FILE_CELLS)) book_board[t + FILE_CELLS] = BOOK_EMPTY;
        if (playing_cell(t - FILE_CELLS)) book_board[t - FILE_CELLS] = static_cast<signed char>(rook);
        special = true;
    } else if (king && t - f == -KING_SIDE_STEP) {
        if (playing_cell(t - 2 * FILE_CELLS)) book_board[t - 2 * FILE_CELLS] = BOOK_EMPTY;
        if (playing_cell(t + FILE_CELLS)) book_board[t + FILE_CELLS] = static_cast<signed char>(rook);
        special = true;
    } else if (p == BOOK_WHITE_PAWN && c == BOOK_EMPTY && t - f != RANK_STEP &&
               t - f != 2 * RANK_STEP) {
        if (playing_cell(t - RANK_STEP)) book_board[t - RANK_STEP] = BOOK_EMPTY;
        special = true;
    } else if (p == BOOK_BLACK_PAWN && c == BOOK_EMPTY && t - f != -RANK_STEP &&
               t - f != -2 * RANK_STEP) {
        if (playing_cell(t + RANK_STEP)) book_board[t + RANK_STEP] = BOOK_EMPTY;
        special = true;
    }
    if (special) {
        book_key();
        *k1 = book_key1;
        *k2 = book_key2;
    }
}

void add_candidate(int from_byte, int to_byte, BookCandidate* list, int* count, int max_count) {
    int f = book_square_cell(from_byte & BOOK_SQUARE_MASK);
    int t = book_square_cell(to_byte & BOOK_SQUARE_MASK);
    for (int i = 0; i < *count; ++i)
        if (list[i].from_cell == f && list[i].to_cell == t) return;
    if (*count >= max_count) return;
    BookCandidate& c = list[(*count)++];
    c.from_cell = f;
    c.to_cell = t;
    c.text[0] = static_cast<char>('a' + f / FILE_CELLS);
    c.text[1] = static_cast<char>('0' + f % FILE_CELLS);
    c.text[2] = static_cast<char>('a' + t / FILE_CELLS);
    c.text[3] = static_cast<char>('0' + t % FILE_CELLS);
    c.text[4] = '\0';
    c.text[5] = '\0';
}

}  // namespace

void book_key() {
    std::uint32_t k1 = 0;
    std::uint32_t k2 = 0;
    for (int cell = 1; cell < BOOK_CELLS - 1; ++cell) {
        int c = book_board[cell];
        if (c < BOOK_WHITE_PAWN || c > BOOK_BLACK_KING) continue;
        k1 ^= book_random1[c * BOOK_CELLS + cell];
        k2 ^= book_random2[c * BOOK_CELLS + cell];
    }
    book_key1 = k1;
    book_key2 = k2;
}

void book_board_initial() {
    std::memset(book_board, BOOK_BORDER, sizeof book_board);
    for (int file = 0; file < 8; ++file) {
        int base = FILE_CELLS * file;
        book_board[base + 1] = static_cast<signed char>(book_code(back_rank[file], WHITE));
        book_board[base + 2] = static_cast<signed char>(book_code(PAWN, WHITE));
        for (int rank = 3; rank <= 6; ++rank) book_board[base + rank] = BOOK_EMPTY;
        book_board[base + 7] = static_cast<signed char>(book_code(PAWN, BLACK));
        book_board[base + 8] = static_cast<signed char>(book_code(back_rank[file], BLACK));
    }
}

void book_board_from_position() {
    std::memset(book_board, BOOK_BORDER, sizeof book_board);
    for (int sq = 0; sq < 64; ++sq) {
        int cell = FILE_CELLS * file_of(sq) + (8 - row_of(sq));
        int type = pos.piece[sq];
        int colour = pos.color[sq];
        bool piece = type >= PAWN && type <= KING && (colour == WHITE || colour == BLACK);
        book_board[cell] = static_cast<signed char>(piece ? book_code(type, colour) : BOOK_EMPTY);
    }
}

void compute_book_start_key() {
    book_board_initial();
    book_key();
    book_start_key1 = book_key1;
    book_start_key2 = book_key2;
}

int rebel_load() {
    int status = BOOK_OK;
    if (!read_random_files()) {
        status = BOOK_NO_RANDOM;
    } else {
        status = load_main_book();
        if (status == BOOK_OK) status = load_tour_book();
    }
    say_book_line(BOOK_STATUS_LINE, "%s", STATUS_LINES[status]);
    return status;
}

void rebel_free() {
    std::free(tour_book_data);
    tour_book_data = nullptr;
    tour_book_size = 0;
    std::free(main_book_data);
    main_book_data = nullptr;
    main_book_size = 0;
}

void walk_book(const unsigned char* data, std::size_t size, int tour, std::uint32_t k1,
               std::uint32_t k2, int s, BookCandidate* list, int* count, int max_count) {
    if (data == nullptr) return;
    unsigned char line_from[MAX_BOOK_LINE];
    unsigned char line_to[MAX_BOOK_LINE];
    int d = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        // 1. The end record; the tournament book also ends at "?? FF FF".
        int from_byte = data[i];
        int to_byte = data[i + 1];
        if (from_byte == BOOK_END_BYTE && to_byte == BOOK_END_BYTE) return;
        if (tour && to_byte == BOOK_END_BYTE && (i + 2 >= size || data[i + 2] == BOOK_END_BYTE)) return;
        line_from[d] = static_cast<unsigned char>(from_byte);
        line_to[d] = static_cast<unsigned char>(to_byte);

        // 2. Inside a line: the next record goes one deeper.
        if (!(from_byte & BOOK_LEAF)) {
            if (++d == MAX_BOOK_LINE) return;
            continue;
        }

        // 3. A complete line: replay it from the initial position looking for the key.
        book_board_initial();
        std::uint32_t a = book_start_key1;
        std::uint32_t b = book_start_key2;
        for (int k = 0; k <= d; ++k) {
            if (a == k1 && b == k2) {
                bool playable = line_to[k] > BOOK_SQUARE_MASK;
                if (playable && (k & 1) == s) add_candidate(line_from[k], line_to[k], list, count, max_count);
                break;
            }
            replay_move(line_from[k], line_to[k], &a, &b);
        }

        // 4. Climb back to the depth of the next alternative.
        if (from_byte < (BOOK_LEAF | BOOK_LAST_ALTERNATIVE)) continue;
        --d;
        while (d >= 0 && line_from[d] > BOOK_SQUARE_MASK) --d;
        if (d < 0) d = 0;
    }
}

int rebel_candidates(BookCandidate* list, int max_count) {
    book_board_from_position();
    book_key();
    std::uint32_t k1 = book_key1;
    std::uint32_t k2 = book_key2;
    int s = pos.side == WHITE ? 0 : 1;
    int count = 0;
    if (tour_book_data != nullptr)
        walk_book(tour_book_data, tour_book_size, 1, k1, k2, s, list, &count, max_count);
    if (count == 0) walk_book(main_book_data, main_book_size, 0, k1, k2, s, list, &count, max_count);
    return count;
}
