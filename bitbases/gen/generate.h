// Retrograde analysis of one endgame: the distance to mate of every position, both sides to
// move, from the files of the endgames its captures and promotions lead to.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bitbases/endgame.h"
#include "bitbases/table.h"

namespace bitbases {

// What a running generation shows: the work done in the current endgame, in positions.
struct Progress {
    std::atomic<std::uint64_t> done{0};   // positions handled in the present pass
    std::atomic<int> ply{0};              // distance being resolved, in plies (0: setting up)
    std::atomic<std::uint64_t> settled{0};  // positions of the slices finished (slices.h)
    std::atomic<std::uint64_t> slice{0};    // positions of the slice being solved
};

struct Outcome {
    std::uint64_t counts[2][3] = {};  // [side to move][win, draw, loss]
    int longest_mate = 0;             // moves
    double seconds = 0;
};

// Generates `eg` into `dir`/<name>.bvk (written as .tmp and renamed), packed (format version 2)
// when asked; the files it converts into must be in `dir`, plain or packed. False with a message
// on failure.
bool generate(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
              std::string& error, bool packed = false);

// Writes a finished file plain or packed; empty when written, else why not.
// A packed write fills the indices that hold no position in `values` itself.
std::string write_made(const std::string& path, const Endgame& eg, const Header& h, std::uint8_t* values,
                       bool packed, int threads);

}  // namespace bitbases
