// Packed files: the index read and checked, blocks checked and decompressed, files written.
#include "bitbases/packed.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <fstream>

#ifdef BITBASES_ZSTD
#include <zstd.h>
#endif

namespace bitbases {
namespace {

constexpr std::size_t INDEX_HEAD_BYTES = 8;  // block_bytes, blocks

[[maybe_unused]] std::uint32_t low_sum(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(checksum(data, size));
}

[[maybe_unused]] void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool seek_from_start(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

#ifdef BITBASES_ZSTD
bool packed_supported() { return true; }
Unpacker::Unpacker() : context_(ZSTD_createDCtx()) {}
Unpacker::~Unpacker() { ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(context_)); }
bool Unpacker::unpack(const std::uint8_t* packed, std::size_t packed_size, std::uint32_t sum, std::uint8_t* out,
                      std::size_t size) {
    if (context_ == nullptr || low_sum(packed, packed_size) != sum) return false;
    const std::size_t made = ZSTD_decompressDCtx(static_cast<ZSTD_DCtx*>(context_), out, size, packed, packed_size);
    return !ZSTD_isError(made) && made == size;
}
#else
bool packed_supported() { return false; }
Unpacker::Unpacker() : context_(nullptr) {}
Unpacker::~Unpacker() = default;
bool Unpacker::unpack(const std::uint8_t*, std::size_t, std::uint32_t, std::uint8_t*, std::size_t) { return false; }
#endif

std::string read_packed_index(std::FILE* file, const Header& h, std::uint64_t file_size, PackedIndex& index) {
    std::uint8_t head[INDEX_HEAD_BYTES];
    if (!seek_from_start(file, sizeof(Header)) || std::fread(head, 1, sizeof head, file) != sizeof head)
        return "shorter than its index";
    index.block_bytes = get32(head);
    index.blocks = get32(head + 4);
    const std::uint64_t values = 2 * h.positions;
    if (index.block_bytes < PACKED_MIN_BLOCK || index.block_bytes > PACKED_MAX_BLOCK ||
        index.blocks != (values + index.block_bytes - 1) / index.block_bytes)
        return "index does not match the endgame";
    const std::uint64_t entries = 8ull * index.blocks;
    if (file_size < sizeof(Header) + INDEX_HEAD_BYTES + entries) return "shorter than its index";
    std::vector<std::uint8_t> bytes(INDEX_HEAD_BYTES + entries);
    std::memcpy(bytes.data(), head, sizeof head);
    if (std::fread(bytes.data() + INDEX_HEAD_BYTES, 1, entries, file) != entries) return "shorter than its index";
    if (checksum(bytes.data(), bytes.size()) != h.reserved) return "index checksum mismatch";
    index.end.resize(index.blocks);
    index.sum.resize(index.blocks);
    std::uint32_t last = 0;
    for (std::uint32_t b = 0; b < index.blocks; ++b) {
        index.end[b] = get32(bytes.data() + INDEX_HEAD_BYTES + 4ull * b);
        index.sum[b] = get32(bytes.data() + INDEX_HEAD_BYTES + 4ull * (index.blocks + b));
        if (index.end[b] <= last && b > 0) return "index out of order";
        last = index.end[b];
    }
    index.data_start = sizeof(Header) + bytes.size();
    const std::uint64_t expected = index.data_start + (index.blocks ? index.end.back() : 0);
    if (file_size != expected)
        return "file is " + std::to_string(file_size) + " bytes, expected " + std::to_string(expected);
    return "";
}

std::string write_packed(const std::string& path, const Endgame& eg, const Header& plain, const std::uint8_t* values,
                         std::uint32_t block_bytes, int level) {
#ifndef BITBASES_ZSTD
    (void)path, (void)eg, (void)plain, (void)values, (void)block_bytes, (void)level;
    return "this build has no compressor (zstd)";
#else
    if (block_bytes < PACKED_MIN_BLOCK || block_bytes > PACKED_MAX_BLOCK) return "block size out of range";
    const std::uint64_t size = 2 * eg.positions;
    std::vector<std::uint8_t> filled(values, values + size);
    Placement p;
    for (std::uint64_t i = 0; i < size; ++i)
        if (i > 0 && !placement_of(eg, i % eg.positions, p)) filled[i] = filled[i - 1];

    const auto blocks = static_cast<std::uint32_t>((size + block_bytes - 1) / block_bytes);
    std::vector<std::uint8_t> index, data;
    std::vector<std::uint32_t> sums;
    put32(index, block_bytes);
    put32(index, blocks);
    std::vector<std::uint8_t> piece(ZSTD_compressBound(block_bytes));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint64_t at = static_cast<std::uint64_t>(b) * block_bytes;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, size - at));
        const std::size_t made = ZSTD_compressCCtx(context, piece.data(), piece.size(), filled.data() + at, n, level);
        if (ZSTD_isError(made)) {
            ZSTD_freeCCtx(context);
            return std::string("compression failed: ") + ZSTD_getErrorName(made);
        }
        data.insert(data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made));
        if (data.size() > UINT32_MAX) {
            ZSTD_freeCCtx(context);
            return "compressed data over 4 GB";
        }
        put32(index, static_cast<std::uint32_t>(data.size()));
        sums.push_back(low_sum(piece.data(), made));
    }
    ZSTD_freeCCtx(context);
    for (std::uint32_t s : sums) put32(index, s);

    Header h = plain;
    h.version = PACKED_VERSION;
    h.data_checksum = checksum(filled.data(), filled.size());
    h.reserved = checksum(index.data(), index.size());
    h.header_checksum = checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum));
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot be written";
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return "write failed";
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) return "cannot be renamed into place";
    return "";
#endif
}

}  // namespace bitbases
