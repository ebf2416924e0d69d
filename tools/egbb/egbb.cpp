// A stand-in endgame bitbase library with the two entry points the engine loads by name,
// answering from Gaviota tablebases: the tables in the directory the engine passes, plus the
// Debian install location as a fallback.
#include <gtb-probe.h>

#include <cstddef>

namespace {

constexpr int NOT_FOUND = 99999;
constexpr int MATE = 32767;
constexpr std::size_t DEFAULT_CACHE_BYTES = 4u << 20;
constexpr int WDL_FRACTION = 96;
constexpr int MAX_MEN_PER_SIDE = 5;  // king and the three pieces a probe can name, plus the end mark

const char* const FALLBACK_DIRECTORY = "/usr/share/gaviotatb/gtb4";

const char** table_paths = nullptr;

// Gaviota piece of a probe code: 2..6 White queen, rook, bishop, knight, pawn; 8..12 Black.
int gaviota_piece(int code) {
    switch (code % 6) {
        case 2: return tb_QUEEN;
        case 3: return tb_ROOK;
        case 4: return tb_BISHOP;
        case 5: return tb_KNIGHT;
        case 0: return tb_PAWN;
    }
    return tb_NOPIECE;
}

bool valid_square(int sq) { return sq >= 0 && sq < 64; }

void release_tables() {
    if (table_paths == nullptr) return;
    tbcache_done();
    tb_done();
    table_paths = tbpaths_done(table_paths);
}

// The engine has no call for the end: the tables go when the library is unloaded.
__attribute__((destructor)) void release_at_unload() { release_tables(); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void load_egbb_5men(char* path, int cache_size, int load_type) {
    (void)load_type;  // every table is read on demand
    release_tables();
    table_paths = tbpaths_init();
    if (path != nullptr && path[0] != '\0') table_paths = tbpaths_add(table_paths, path);
    table_paths = tbpaths_add(table_paths, FALLBACK_DIRECTORY);
    tb_init(0, tb_CP4, table_paths);
    std::size_t cache = cache_size > 0 ? static_cast<std::size_t>(cache_size) : DEFAULT_CACHE_BYTES;
    tbcache_init(cache, WDL_FRACTION);
}

// player: 0 White to move, 1 Black; squares a1 = 0 .. h8 = 63; pieces with code 0 are absent.
__attribute__((visibility("default"))) int probe_egbb_5men(int player, int white_king, int black_king,
                                                           int piece1, int square1, int piece2,
                                                           int square2, int piece3, int square3) {
    if (table_paths == nullptr || !tb_is_initialized()) return NOT_FOUND;
    if ((player != 0 && player != 1) || !valid_square(white_king) || !valid_square(black_king))
        return NOT_FOUND;

    unsigned white_sq[MAX_MEN_PER_SIDE], black_sq[MAX_MEN_PER_SIDE];
    unsigned char white_pc[MAX_MEN_PER_SIDE], black_pc[MAX_MEN_PER_SIDE];
    int nw = 0, nb = 0;
    white_sq[nw] = static_cast<unsigned>(white_king);
    white_pc[nw++] = tb_KING;
    black_sq[nb] = static_cast<unsigned>(black_king);
    black_pc[nb++] = tb_KING;

    const int pieces[3] = {piece1, piece2, piece3};
    const int squares[3] = {square1, square2, square3};
    for (int i = 0; i < 3; ++i) {
        if (pieces[i] == 0) continue;
        if (pieces[i] < 2 || pieces[i] > 12 || pieces[i] == 7 || !valid_square(squares[i])) return NOT_FOUND;
        unsigned char type = static_cast<unsigned char>(gaviota_piece(pieces[i]));
        if (pieces[i] < 7) {
            white_sq[nw] = static_cast<unsigned>(squares[i]);
            white_pc[nw++] = type;
        } else {
            black_sq[nb] = static_cast<unsigned>(squares[i]);
            black_pc[nb++] = type;
        }
    }
    white_sq[nw] = tb_NOSQUARE;
    white_pc[nw] = tb_NOPIECE;
    black_sq[nb] = tb_NOSQUARE;
    black_pc[nb] = tb_NOPIECE;

    unsigned info = tb_UNKNOWN;
    unsigned plies = 0;
    unsigned stm = player == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, white_sq, black_sq, white_pc, black_pc, &info, &plies))
        return NOT_FOUND;
    if (info == tb_DRAW) return 0;
    if (info != tb_WMATE && info != tb_BMATE) return NOT_FOUND;
    int score = MATE - static_cast<int>(plies);
    bool mover_wins = (info == tb_WMATE) == (stm == tb_WHITE_TO_MOVE);
    return mover_wins ? score : -score;
}

}  // extern "C"
