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
        const Table* table = nullptr;
        bool flip = false;
        int slot_of[MAX_MEN] = {};  // for each piece of the new position (index from 2), its slot
    };
    const Target& target(int captured, int promoted, int type) const {
        return targets_[(captured + 1) * 24 + (promoted + 1) * 4 + (type < 0 ? 0 : type)];
    }

    std::map<std::string, std::unique_ptr<Table>> tables_;
    std::vector<Target> targets_ = std::vector<Target>(6 * 24);
    int longest_mate_ = -1;
};

}  // namespace bitbases
