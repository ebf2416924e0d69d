// The bitbase library the engine loads by name (egbbso.so, egbbdll.dll): its two entry points
// turn the engine's arguments into a probe of our files and the file's value into a score.
#include <cstddef>
#include <string>

#include "bitbases/library/score.h"
#include "bitbases/library/tables.h"

#ifdef _WIN32
#define EGBB_EXPORT extern "C" __declspec(dllexport)
#else
#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// One set of tables for the process; the engine loads it once, before any probe.
bitbases::Tables& tables() {
    static bitbases::Tables the_tables;
    return the_tables;
}

}  // namespace

// path: the bitbase folder, joined to the file names without a separator; cache_size in bytes;
// load_type as tables.h lists them.
EGBB_EXPORT void load_egbb_5men(char* path, int cache_size, int load_type) {
    const std::size_t bytes = cache_size > 0 ? static_cast<std::size_t>(cache_size) : 0;
    tables().load(path != nullptr ? std::string(path) : std::string(), bytes, load_type);
}

// player: 0 White to move, 1 Black; squares a1 = 0 .. h8 = 63; a piece code of 0 is no piece.
EGBB_EXPORT int probe_egbb_5men(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                                int square2, int piece3, int square3) {
    bitbases::ProbeMen men;
    if (!bitbases::men_of_probe(player, white_king, black_king, piece1, square1, piece2, square2, piece3, square3,
                                men))
        return bitbases::NOT_FOUND;
    if (men.count == 0) return bitbases::bare_kings_score(men);
    return bitbases::score_of(tables().probe(men));
}

// The same arguments, answered from the fifty-move file of an endgame whose mates can be longer
// than fifty moves, for the side to move with no capture or pawn move for 0 plies: 1000 + N when
// it wins with its next capture, pawn move or mate N plies away (N <= 100), -(1000 + N) when it
// loses so, 0 when the rule draws it; 99999 without a fifty-move file for the position.
EGBB_EXPORT int probe_egbb_fifty(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                                 int square2, int piece3, int square3) {
    bitbases::ProbeMen men;
    if (!bitbases::men_of_probe(player, white_king, black_king, piece1, square1, piece2, square2, piece3, square3,
                                men) ||
        men.count == 0)
        return bitbases::NOT_FOUND;
    return bitbases::fifty_score_of(tables().probe_fifty(men));
}

// The same arguments, answered with only win, draw or loss for the side to move with no capture or
// pawn move for 0 plies: 2 a win, 1 a win the fifty-move rule draws, 0 a draw, -1 a loss the rule
// saves, -2 a loss; 99999 when unknown. From the endgame's win/draw/loss file, small and kept in
// memory, where there is one, else from the distance files.
EGBB_EXPORT int probe_egbb_wdl(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                               int square2, int piece3, int square3) {
    bitbases::ProbeMen men;
    if (!bitbases::men_of_probe(player, white_king, black_king, piece1, square1, piece2, square2, piece3, square3,
                                men))
        return bitbases::NOT_FOUND;
    const int value = tables().probe_wdl(men);
    return value < 0 ? bitbases::NOT_FOUND : value - bitbases::WDL_DRAW;
}
