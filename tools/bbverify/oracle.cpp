/*
 * Answers whether a stored distance-to-mate value agrees with the Gaviota tables for the same men.
 * The library state is global to the process: a probe needs a successful open_oracle first, and
 * close_oracle ends the session.
 */
#include "tools/bbverify/oracle.h"

#include <gtb-probe.h>

#include "bitbases/table.h"

namespace {

// Kept from open to close, since the library is given this list; null means there is nothing to
// close.
const char** paths = nullptr;

constexpr std::size_t CACHE_BYTES = 16u << 20;
constexpr int WDL_FRACTION = 96;

unsigned char gaviota_piece(int type) {
    switch (type) {
        case bitbases::QUEEN: return tb_QUEEN;
        case bitbases::ROOK: return tb_ROOK;
        case bitbases::BISHOP: return tb_BISHOP;
        case bitbases::KNIGHT: return tb_KNIGHT;
        case bitbases::PAWN: return tb_PAWN;
    }
    return tb_NOPIECE;
}

}  // namespace

// Fails when the folder yields no usable table, even if the library itself started.
bool open_oracle(const std::string& folder) {
    paths = tbpaths_add(tbpaths_init(), folder.c_str());
    tb_init(0, tb_CP4, paths);
    tbcache_init(CACHE_BYTES, WDL_FRACTION);
    return tb_is_initialized() && tb_availability() != 0;
}

void close_oracle() {
    if (paths == nullptr) return;
    tbcache_done();
    tb_done();
    paths = tbpaths_done(paths);
}

bool oracle_matches(const bitbases::ProbeMen& men, std::uint8_t stored, int& plies) {
    // Room for the king, the other men and the end marker.
    unsigned squares[2][bitbases::MAX_PIECES + 2];
    unsigned char pieces[2][bitbases::MAX_PIECES + 2];
    int n[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        squares[c][n[c]] = static_cast<unsigned>(men.king[c]);
        pieces[c][n[c]++] = tb_KING;
    }
    for (int i = 0; i < men.count; ++i) {
        const int c = men.colour[i];
        squares[c][n[c]] = static_cast<unsigned>(men.square[i]);
        pieces[c][n[c]++] = gaviota_piece(men.type[i]);
    }
    for (int c = 0; c < 2; ++c) {
        squares[c][n[c]] = tb_NOSQUARE;
        pieces[c][n[c]] = tb_NOPIECE;
    }
    const unsigned stm = men.side == bitbases::WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    unsigned info = tb_UNKNOWN, distance = 0;
    plies = 0;
    // A hard probe may read from disk, where a soft one looks only in the cache.
    if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, squares[0], squares[1], pieces[0], pieces[1], &info, &distance))
        return false;
    if (info == tb_DRAW) return stored == bitbases::DRAW;
    if (info != tb_WMATE && info != tb_BMATE) return false;
    plies = static_cast<int>(distance);
    // Gaviota names the winning colour, the stored value is the mover's: Black mating with Black
    // to move is a win.
    const bool mover_wins = (info == tb_WMATE) == (stm == tb_WHITE_TO_MOVE);
    // A stored draw is no win either, so without its own test it would pass here as a loss.
    if (mover_wins != bitbases::is_win(stored) || stored == bitbases::DRAW) return false;
    return bitbases::plies_to_mate(stored) == plies;
}
