// One bitbase file: its header, its checksum and a reader that refuses any file that does not
// match (FORMAT.md describes the layout).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bitbases/endgame.h"

namespace bitbases {

constexpr char FILE_MAGIC[8] = {'B', 'R', 'V', 'K', 'B', 'B', '\r', '\n'};
constexpr std::uint32_t FORMAT_VERSION = 1;
constexpr std::uint32_t ENCODING_DTM = 1;  // one byte per position: draw, win or loss in N moves
constexpr const char* FILE_SUFFIX = ".bvk";
// The fifty-move file beside it, for the endgames whose mates can take more than fifty moves.
constexpr std::uint32_t ENCODING_FIFTY = 2;  // one byte per position: plies to the next capture or pawn move
constexpr const char* FIFTY_SUFFIX = ".bvz";
constexpr int FIFTY_NEEDED_MOVES = 50;  // a file whose longest mate is longer gets a fifty-move file

// The value byte of a position, for the side to move.
constexpr std::uint8_t DRAW = 0;             // also every index that holds no position
constexpr int MAX_WIN_MOVES = 127;           // codes 1..127: mates in that many of its own moves
constexpr std::uint8_t LOSS_BASE = 128;      // codes 128..255: mated after 0..127 opponent moves
constexpr bool is_win(std::uint8_t v) { return v >= 1 && v < LOSS_BASE; }
constexpr bool is_loss(std::uint8_t v) { return v >= LOSS_BASE; }
constexpr std::uint8_t win_in(int moves) { return static_cast<std::uint8_t>(moves); }
constexpr std::uint8_t loss_in(int moves) { return static_cast<std::uint8_t>(LOSS_BASE + moves); }
// Moves of the winner until mate (win: its own moves; loss: the opponent's moves).
constexpr int moves_to_mate(std::uint8_t v) { return is_loss(v) ? v - LOSS_BASE : v; }
// Plies until mate: 2N - 1 for a win in N, 2N for a loss in N.
constexpr int plies_to_mate(std::uint8_t v) { return is_loss(v) ? 2 * (v - LOSS_BASE) : 2 * v - 1; }

// The fifty-move byte, for the side to move with the count of plies since the last capture or
// pawn move at zero: a win when it can mate or make a capture or pawn move into a position lost
// for the opponent within the hundred plies the rule allows, in the least number of plies the
// opponent lets it; a loss when the opponent can; the same codes as above otherwise.
constexpr int FIFTY_PLIES = 100;
constexpr std::uint8_t FIFTY_CURSED_WIN = 127;     // won, but not within the rule
constexpr std::uint8_t FIFTY_BLESSED_LOSS = 255;   // lost, but saved by the rule
constexpr bool fifty_win(std::uint8_t v) { return v >= 1 && v <= FIFTY_PLIES; }
constexpr bool fifty_loss(std::uint8_t v) { return v >= LOSS_BASE && v <= LOSS_BASE + FIFTY_PLIES; }
constexpr std::uint8_t fifty_win_in(int plies) { return static_cast<std::uint8_t>(plies); }
constexpr std::uint8_t fifty_loss_in(int plies) { return static_cast<std::uint8_t>(LOSS_BASE + plies); }
constexpr int fifty_plies(std::uint8_t v) { return v >= LOSS_BASE ? v - LOSS_BASE : v; }

// The 128-byte header, little-endian, at the start of every file; then the values of every
// index with White to move, then with Black to move (`positions` bytes each).
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t header_bytes;
    char endgame[16];            // name, zero padded
    std::uint32_t men;
    std::uint32_t encoding;
    std::uint64_t positions;     // per side to move
    std::uint32_t sides;         // 2
    std::uint32_t longest_mate;  // most moves of any win in the file
    std::uint64_t counts[2][3];  // [side to move][win, draw, loss] over the positions held
    std::uint64_t data_checksum;
    std::uint64_t reserved;
    std::uint64_t header_checksum;  // of the 120 bytes before it
};
static_assert(sizeof(Header) == 128, "the header is 128 bytes on disk");

// 64-bit checksum of a byte run (four interleaved multiply-xor lanes, then folded).
std::uint64_t checksum(const std::uint8_t* data, std::size_t size);

// The same checksum of a run given in pieces of any length, so that a file can be checked
// without holding it whole.
class Checksum {
  public:
    Checksum();
    void update(const std::uint8_t* data, std::size_t size);
    std::uint64_t value() const;

  private:
    void take_run(const std::uint8_t* run);  // 32 bytes, one word per lane
    std::uint64_t lane_[4];
    std::uint64_t size_ = 0;
    std::uint8_t pending_[32] = {};
    std::size_t pending_size_ = 0;
};

std::string file_name(const Endgame& eg);  // e.g. "kqkr.bvk"
std::string fifty_file_name(const Endgame& eg);  // e.g. "kbbkn.bvz"

// Fills a header for an endgame's values (checksums included).
// `longest_mate` is in moves for a distance-to-mate file, in plies for a fifty-move file.
Header make_header(const Endgame& eg, const std::uint8_t* values, std::uint32_t longest_mate,
                   const std::uint64_t counts[2][3], std::uint32_t encoding = ENCODING_DTM);

// Checks a header against its endgame and the file size; empty when it matches, else why not.
std::string check_header(const Header& h, const Endgame& eg, std::uint64_t file_size,
                         std::uint32_t encoding = ENCODING_DTM);

// Makes every check of Table::load on the file under `path`, reading it in pieces; empty when it
// is sound (`header` is then its header), else why not, with `missing` set when nothing is there.
std::string check_file(const std::string& path, const Endgame& eg, std::uint32_t encoding, Header& header,
                       bool& missing);

// Reads the file under `path` with every check of Table::load, handing its values (White to move,
// then Black) to `sink` piece by piece, with the offset of each piece, instead of holding them:
// for a reader that keeps only some. Empty when the file is sound, else why not (a piece handed
// over before a fault was found is then not to be used).
using ValueSink = std::function<void(std::uint64_t offset, const std::uint8_t* values, std::size_t size)>;
std::string read_values(const std::string& path, const Endgame& eg, std::uint32_t encoding, Header& header,
                        const ValueSink& sink);

// A whole file read into memory after every check.
class Table {
  public:
    // Reads and checks the file; on any mismatch (missing, short, long, wrong endgame, version,
    // sizes, checksum) holds nothing and `error()` says why.
    bool load(const std::string& path, const Endgame& eg, std::uint32_t encoding = ENCODING_DTM);
    bool loaded() const { return !values_.empty(); }
    const std::string& error() const { return error_; }
    const Header& header() const { return header_; }
    std::uint8_t value(int side, std::uint64_t index) const {
        return values_[static_cast<std::size_t>(side) * header_.positions + index];
    }
    const std::vector<std::uint8_t>& values() const { return values_; }

  private:
    Header header_{};
    std::vector<std::uint8_t> values_;
    std::string error_;
};

// Writes a complete file under `path` + ".tmp" and renames it to `path`; false on failure.
bool write_table(const std::string& path, const Header& h, const std::uint8_t* values);

}  // namespace bitbases
