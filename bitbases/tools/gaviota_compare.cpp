// bbgaviota: compares every position of our 3-men files with Debian's Gaviota tablebases
// (an independent oracle): the same win, draw or loss and the same distance to mate in plies.
//
//   bbgaviota DIR [GAVIOTA_DIR]     (default /usr/share/gaviotatb/gtb4)
#include <gtb-probe.h>

#include <cstdio>
#include <string>

#include "bitbases/endgame.h"
#include "bitbases/table.h"

using namespace bitbases;

namespace {

// Walks every index of each three-men table for both sides to move and asks the Gaviota library
// about the same position. Indices without a position, or with the side not to move in check, are
// skipped. For the rest, main lists the men by colour in the library's own codes, probes, and
// compares the answer with the stored byte. The library has to be set up before the first probe
// and is closed after the last. The exit code is 0 when everything agrees, 1 after a difference or
// a table that fails to load, and 2 without a directory.
unsigned char gaviota_type(int type) {
    switch (type) {
        case QUEEN: return tb_QUEEN;
        case ROOK: return tb_ROOK;
        case BISHOP: return tb_BISHOP;
        case KNIGHT: return tb_KNIGHT;
        default: return tb_PAWN;
    }
}

// Whether the side not to move is in check (such indices hold no position): checked by hand,
// without the generator's board.
bool opponent_in_check(const Endgame& eg, const Placement& p, int side) {
    int target = p.king[side ^ 1];
    int tf = file_of(target), tr = rank_of(target);
    auto empty = [&](int sq) {
        if (sq == p.king[0] || sq == p.king[1]) return false;
        for (int i = 0; i < eg.pieces; ++i)
            if (p.square[i] == sq) return false;
        return true;
    };
    // The mover's king needs no test, because kings side by side are already no position.
    for (int i = 0; i < eg.pieces; ++i) {
        if (eg.colour[i] != side) continue;
        int s = p.square[i], f = file_of(s), r = rank_of(s);
        int df = tf - f, dr = tr - r;
        switch (eg.type[i]) {
            case KNIGHT:
                if ((std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1)) return true;
                break;
            case PAWN:
                if (std::abs(df) == 1 && dr == (side == WHITE ? 1 : -1)) return true;
                break;
            default: {
                bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
                bool reach = eg.type[i] == QUEEN ? straight || diagonal : eg.type[i] == ROOK ? straight : diagonal;
                // Without a common line the walk below would step past the king and not end. The
                // break leaves the switch, so the next man is still tried.
                if (!reach || (df == 0 && dr == 0)) break;
                int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
                bool clear = true;
                // Starts one step from the slider and stops before the king, since both end
                // squares are occupied. From a1 to a king on d4 it looks at b2 and c3.
                for (int ff = f + sf, rr = r + sr; ff != tf || rr != tr; ff += sf, rr += sr) clear = clear && empty(rr * 8 + ff);
                if (clear) return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bbgaviota DIR [GAVIOTA_DIR]\n");
        return 2;
    }
    std::string dir = argv[1];
    const char* gaviota = argc > 2 ? argv[2] : "/usr/share/gaviotatb/gtb4";
    const char** paths = tbpaths_init();
    paths = tbpaths_add(paths, gaviota);
    tb_init(0, tb_CP4, paths);
    // The cache takes 16 MiB.
    tbcache_init(16u << 20, 96);
    long long faults = 0, compared = 0;
    for (const Endgame& eg : all_endgames()) {
        if (eg.men() != 3) continue;
        Table t;
        if (!t.load(dir + "/" + file_name(eg), eg)) {
            std::fprintf(stderr, "%s\n", t.error().c_str());
            return 1;
        }
        long long here = 0;
        for (int side = 0; side < 2; ++side)
            for (std::uint64_t i = 0; i < eg.positions; ++i) {
                Placement p;
                if (!placement_of(eg, i, p) || opponent_in_check(eg, p, side)) continue;
                // With three men one side has at most two, so four entries leave room for the end
                // mark.
                unsigned ws[4], bs[4];
                unsigned char wp[4], bp[4];
                int nw = 0, nb = 0;
                // The comma fixes the order: the square is stored at nw before the second half
                // advances it, so square and type share an entry.
                ws[nw] = static_cast<unsigned>(p.king[0]), wp[nw++] = tb_KING;
                bs[nb] = static_cast<unsigned>(p.king[1]), bp[nb++] = tb_KING;
                for (int k = 0; k < eg.pieces; ++k) {
                    if (eg.colour[k] == WHITE) ws[nw] = static_cast<unsigned>(p.square[k]), wp[nw++] = gaviota_type(eg.type[k]);
                    else bs[nb] = static_cast<unsigned>(p.square[k]), bp[nb++] = gaviota_type(eg.type[k]);
                }
                // The library finds the end of each list by these marks, as no lengths are passed.
                ws[nw] = bs[nb] = tb_NOSQUARE;
                wp[nw] = bp[nb] = tb_NOPIECE;
                unsigned info = tb_UNKNOWN, plies = 0;
                unsigned stm = side == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
                // The hard probe may read from disk when the cache has no answer. En passant needs
                // a pawn on each side and so cannot occur with three men.
                int ok = tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, ws, bs, wp, bp, &info, &plies);
                std::uint8_t v = t.value(side, i);
                bool same;
                // A missing answer counts as a difference, so absent Gaviota files cannot pass for
                // agreement.
                if (!ok) same = false;
                else if (info == tb_DRAW) same = v == DRAW;
                else {
                    // Gaviota names the winning colour, while the stored value is seen from the
                    // side to move. With tb_WMATE and Black to move this is false, so the value
                    // must be a loss.
                    bool mover_wins = (info == tb_WMATE) == (side == WHITE);
                    same = (mover_wins ? is_win(v) : is_loss(v)) && plies_to_mate(v) == static_cast<int>(plies);
                }
                ++compared;
                ++here;
                // The count rises just for a mismatch, and goes on after the tenth, when printing
                // stops.
                if (!same && ++faults <= 10)
                    std::printf("%s %s index %llu: ours %d, Gaviota %s %u plies\n", eg.name.c_str(),
                                side == WHITE ? "white" : "black", static_cast<unsigned long long>(i), v,
                                !ok ? "no answer" : info == tb_DRAW ? "draw" : info == tb_WMATE ? "white mates" : "black mates",
                                plies);
            }
        std::printf("%s: %lld positions compared\n", eg.name.c_str(), here);
    }
    // Closed in the reverse order of the set-up: cache, library, then the path list it was given.
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
    std::printf("%lld positions, %lld differ from Gaviota\n", compared, faults);
    return faults == 0 ? 0 : 1;
}
