// Packed bitbase files (format version 2): the values of a file cut into blocks compressed one
// by one (zstd), with an index that finds a block and holds its checksum, so that a reader can
// answer from its first probe and check each block as it reads it. FORMAT.md gives the layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bitbases/endgame.h"
#include "bitbases/table.h"

namespace bitbases {

constexpr std::uint32_t PACKED_VERSION = 2;
// Values a block holds by default (the last block of a file fewer: a smaller block decompresses
// sooner, a larger one compresses better), and the level its compressor runs at: blocks are made
// once and read often.
constexpr std::uint32_t PACKED_BLOCK_BYTES = 8 * 1024;
constexpr int PACKED_LEVEL = 19;
// Bounds a reader accepts for a block's values.
constexpr std::uint32_t PACKED_MIN_BLOCK = 256, PACKED_MAX_BLOCK = 1u << 20;

// Whether this build can read and write packed files (it has the decompressor).
bool packed_supported();

// The index of a packed file, after the header: blocks, where each ends in the data that
// follows the index, and the checksum of each block's compressed bytes.
struct PackedIndex {
    std::uint32_t block_bytes = 0;
    std::uint32_t blocks = 0;
    std::vector<std::uint32_t> end;  // offset after the block, from the start of the data
    std::vector<std::uint32_t> sum;  // low 32 bits of checksum() of its compressed bytes
    std::uint64_t data_start = 0;    // offset of the data in the file

    std::uint64_t start(std::uint32_t block) const { return block == 0 ? 0 : end[block - 1]; }
    // Values of a block of a file of `values` values.
    std::size_t values_of(std::uint32_t block, std::uint64_t values) const {
        const std::uint64_t at = static_cast<std::uint64_t>(block) * block_bytes;
        return static_cast<std::size_t>(values - at < block_bytes ? values - at : block_bytes);
    }
};

// Seeks from the start of a file, past 2 GB too.
bool seek_from_start(std::FILE* file, std::uint64_t offset);

// Reads the index of a packed file whose header `h` (version 2, checked) has been read, and
// checks it against the header (its checksum), the endgame's size and the file's size; empty
// when it matches, else why not.
std::string read_packed_index(std::FILE* file, const Header& h, std::uint64_t file_size, PackedIndex& index);

// Turns a block's compressed bytes into its values, after checking them against the index's
// checksum; false when they do not match or do not make exactly `size` values. One per thread.
class Unpacker {
  public:
    Unpacker();
    ~Unpacker();
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;
    bool unpack(const std::uint8_t* packed, std::size_t packed_size, std::uint32_t sum, std::uint8_t* out,
                std::size_t size);

  private:
    void* context_;
};

// Writes the packed file of an endgame's values (`h` the header of the plain file) under `path`
// + ".tmp", then renames it. Indices that hold no position take the value before them, which
// compresses best; the header's data checksum is of the values so filled. Blocks are compressed
// by `threads` threads, the bytes the same for any count. Empty when written, else why not.
std::string write_packed(const std::string& path, const Endgame& eg, const Header& h, const std::uint8_t* values,
                         std::uint32_t block_bytes = PACKED_BLOCK_BYTES, int level = PACKED_LEVEL, int threads = 1);
// The same, filling `values` where they are (no copy: a generator's 805 MB), which it leaves so.
std::string write_packed_in_place(const std::string& path, const Endgame& eg, const Header& h, std::uint8_t* values,
                                  std::uint32_t block_bytes = PACKED_BLOCK_BYTES, int level = PACKED_LEVEL,
                                  int threads = 1);

}  // namespace bitbases
