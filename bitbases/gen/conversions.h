// Where the captures and promotions of an endgame lead: the smaller files, loaded once, and the
// value a move's new position has there.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bitbases/table.h"
#include "men.h"

namespace bitbases {

// The values of a file a move leads into: all of them, or only the positions with the piece of
// one slot on one rank, an eighth of the file. A promotion without a capture puts its new piece
// on the last rank, and the file of an endgame with pawns keeps every rank where it is (its
// symmetry mirrors the files), so that eighth is all a promotion can reach: the promotion files
// of an endgame with two or three pawns, one-pawn 5-men files of 805 MB, held whole would take
// several GB.
class ChildValues {
  public:
    // Reads and checks the file; `slot` -1 keeps every position. False with a message.
    bool load(const std::string& path, const Endgame& eg, std::uint32_t encoding, int slot, int rank,
              std::string& error);
    const Header& header() const { return header_; }
    std::uint8_t value(int side, std::uint64_t index) const;

  private:
    Header header_{};
    std::vector<std::uint8_t> values_;
    int slot_ = -1, rank_ = 0;
    std::uint64_t positions_ = 0;  // of the file, per side to move
    std::uint64_t stride_ = 1;     // indices between two squares of the slot's piece
    std::uint64_t kept_ = 0;       // positions kept per side to move
};

class Conversions {
  public:
    // Loads the file of every endgame a capture or promotion of `eg` leads into from `dir`; with
    // `fifty`, the fifty-move file instead where that endgame has one. False with a message.
    bool load(const Endgame& eg, const std::string& dir, bool fifty, std::string& error);
    // The value byte, for the side to move there, of the position after a capture or promotion
    // `mv` of `side`; `encoding` says how to read it (two bare kings: a draw).
    std::uint8_t value(const Men& m, const Move& mv, int side, std::uint32_t& encoding) const;
    // The longest mate, in moves, of the distance-to-mate files loaded; -1 when none is.
    int longest_mate() const { return longest_mate_; }
    // Frees the files only promotions lead into (no promotion is asked for after it).
    void release_promotions();

  private:
    struct Target {
        bool ready = false;
        const Endgame* eg = nullptr;  // none: the two kings alone, a draw
        const ChildValues* table = nullptr;
        bool flip = false;
        int slot_of[MAX_MEN] = {};  // for each piece of the new position (index from 2), its slot
    };
    const Target& target(int captured, int promoted, int type) const {
        return targets_[(captured + 1) * 24 + (promoted + 1) * 4 + (type < 0 ? 0 : type)];
    }

    std::map<std::string, std::unique_ptr<ChildValues>> tables_;
    std::vector<Target> targets_ = std::vector<Target>(6 * 24);
    int longest_mate_ = -1;
};

}  // namespace bitbases
