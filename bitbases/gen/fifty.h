// The fifty-move file of an endgame: for each position, both sides to move, whether the side to
// move wins or loses within the fifty-move rule and in how many plies the next capture or pawn
// move (or the mate) comes, from the distance-to-mate files of it and of the endgames its
// captures and promotions lead to.
#pragma once

#include <string>

#include "bitbases/endgame.h"
#include "bitbases/table.h"
#include "generate.h"

namespace bitbases {

// Whether an endgame of that longest mate (moves) gets a fifty-move file: only a mate longer than
// fifty moves can need more than a hundred plies without a capture or pawn move.
inline bool needs_fifty(int longest_mate) { return longest_mate > FIFTY_NEEDED_MOVES; }

// Generates `dir`/<name>.bvz from `dir`/<name>.bvk and the files its conversions lead into (their
// fifty-move files where they have one). `out.longest_mate` is the longest win, in plies.
bool generate_fifty(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
                    std::string& error, bool packed = false);

}  // namespace bitbases
