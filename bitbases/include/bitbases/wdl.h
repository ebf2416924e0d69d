// Win/draw/loss files (format version 3, `<name>.bvw`): for each position only whether the side
// to move wins, draws or loses under the fifty-move rule (a win the rule draws and a loss it saves
// told apart), run-length coded in small blocks of fixed size, small enough to keep in memory
// and decoded a position at a time. What the search asks; the distance files answer the rest.
// FORMAT.md gives the layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bitbases/endgame.h"
#include "bitbases/table.h"

namespace bitbases {

constexpr std::uint32_t WDL_VERSION = 3;
constexpr std::uint32_t ENCODING_WDL = 3;
constexpr const char* WDL_SUFFIX = ".bvw";
std::string wdl_file_name(const Endgame& eg);  // e.g. "krpkr.bvw"

// The values, for the side to move with no plies since the last capture or pawn move.
enum WdlValue : std::uint8_t {
    WDL_LOSS = 0,
    WDL_BLESSED_LOSS = 1,  // lost without the fifty-move rule, saved by it
    WDL_DRAW = 2,
    WDL_CURSED_WIN = 3,    // won without the rule, drawn by it
    WDL_WIN = 4,
};
constexpr int WDL_VALUES = 5;
// A position no probe reads (the index holds none, or the side not to move is in check): the
// writer gives it whatever codes shortest.
constexpr std::uint8_t WDL_ANY = 255;
// Added to a value: the position takes that value or any below it. So marked where a capture into
// a smaller ending already reaches the value: the prober takes the better of the capture and the
// file.
constexpr std::uint8_t WDL_AT_MOST = 0x80;

// The order in which a file writes the digits of an index (the king pair, with pawns split into the
// White king's square and the Black king's, then each piece slot), the slowest first, for each
// side to move: the writer takes the orders that make the fewest runs.
constexpr int MAX_DIGITS = 5;
struct DigitOrder {
    explicit DigitOrder(const Endgame& eg);                              // the index's own order
    DigitOrder(const Endgame& eg, const std::uint32_t packed[2]);        // 4 bits a digit, the first lowest
    bool valid() const;
    std::uint32_t packed(int side) const;
    // The place in the file of an offset of the plain file's order, and back.
    std::uint64_t offset_of(std::uint64_t offset) const;
    std::uint64_t index_offset_of(std::uint64_t stored) const;

    int count = 0;
    std::uint32_t radix[MAX_DIGITS] = {1, 1, 1, 1, 1};
    std::uint8_t order[2][MAX_DIGITS] = {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}};
    std::uint64_t positions = 0;
};

// The value from a distance-to-mate byte, with the fifty-move byte where the endgame has that
// file (its wins all mate within the rule otherwise).
std::uint8_t wdl_of_dtm(std::uint8_t dtm);
std::uint8_t wdl_of_fifty(std::uint8_t fifty);

// Compressed bytes of a block (a power of two), and of a page, the unit of the checksums.
constexpr std::uint32_t WDL_BLOCK_BYTES = 64;
constexpr std::uint32_t WDL_MIN_BLOCK = 16, WDL_MAX_BLOCK = 4096;
constexpr std::uint32_t WDL_PAGE_BYTES = 4096;

// The value for the side to move of a position after a capture (a WdlValue), or -1 when unknown.
using CaptureValue = int (*)(const ProbeMen& after, void* context);

// The captures into smaller endings that the prober follows: the best value they reach for the
// side to move; -1 when there is none, -2 when the value after one of them is unknown.
int best_capture(const ProbeMen& men, CaptureValue value, void* context);

// The values of indices [from, to) of the whole run (White to move, then Black) from the
// distance-to-mate values: a WdlValue, or WDL_ANY where no probe reads it. Then, for an endgame
// with a fifty-move file, its values put in (WDL_ANY kept); then WDL_AT_MOST added where a
// capture reaches the value (`value` answers for the smaller endings): empty, else where a
// capture reaches more (the files do not agree).
void wdl_values(const Endgame& eg, const std::uint8_t* dtm, std::uint8_t* out, std::uint64_t from, std::uint64_t to);
void wdl_apply_fifty(const std::uint8_t* fifty, std::uint8_t* out, std::uint64_t from, std::uint64_t to);
std::string wdl_mark_captures(const Endgame& eg, std::uint8_t* out, std::uint64_t from, std::uint64_t to,
                              CaptureValue value, void* context);

// Two or three pieces of one kind and colour: a position is held at several indices, one for each
// order of their squares. The file holds it at the least of them, which a probe reads.
bool has_like_pieces(const Endgame& eg);
std::uint64_t like_pieces_index(const Endgame& eg, std::uint64_t index);

// The men of an index of the endgame with this side to move; false when a probe never reads it
// (the index holds no position, or the side not to move is in check).
bool wdl_men(const Endgame& eg, int side, std::uint64_t index, ProbeMen& men);

// Writes the file of an endgame's values (`values`: 2 * positions, White to move first, each a
// WdlValue or WDL_ANY) under `path` + ".tmp", then renames it; `dtm` is the header of its
// distance-to-mate file (longest mate). Empty when written, else why not.
std::string write_wdl(const std::string& path, const Endgame& eg, const Header& dtm, const std::uint8_t* values,
                      std::uint32_t block_bytes = WDL_BLOCK_BYTES);

// A win/draw/loss file read whole into memory and checked: header, index and every page's
// checksum. A page that fails loses only its own positions.
class WdlTable {
  public:
    // Reads the open file (its header already read and checked as `h`); empty when sound
    // enough to answer (some pages may be bad), else why not.
    std::string load(std::FILE* file, const Header& h, std::uint64_t file_size);
    // The value at `offset` (side to move * positions + index); false in a bad page.
    bool value(std::uint64_t offset, std::uint8_t& out) const;
    const Header& header() const { return header_; }
    // Pages that failed their checksum, and the first of them.
    std::uint32_t bad_pages() const { return bad_count_; }
    std::uint32_t first_bad_page() const { return first_bad_; }
    std::size_t bytes() const { return data_.size(); }

  private:
    Header header_{};
    DigitOrder digits_{Endgame{}};
    std::uint32_t block_bytes_ = 0, blocks_ = 0, shift_ = 0, block_shift_ = 0;
    std::uint32_t order_ = 0;        // of the run-length code
    std::uint32_t value_bits_ = 0;   // of a block's first value
    std::uint32_t change_bits_ = 0;  // of a change of value
    std::uint32_t present_ = 0;      // values in the file
    std::uint8_t value_of_rank_[WDL_VALUES] = {};
    std::uint64_t total_ = 0;
    std::vector<std::uint32_t> start_;   // first offset of each block, and the total after them
    std::vector<std::uint32_t> lookup_;  // block of offset j << shift_
    std::vector<std::uint8_t> data_;     // the blocks, 32 bytes of padding after them
    std::vector<std::uint8_t> bad_;      // per page
    std::uint32_t bad_count_ = 0, first_bad_ = 0;
};

}  // namespace bitbases
