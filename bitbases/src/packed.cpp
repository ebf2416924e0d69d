// Packed files: the index read and checked, blocks checked and decompressed, files written.
#include "bitbases/packed.h"

#include <cstddef>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#ifdef BITBASES_ZSTD
#include <zstd.h>
#endif

namespace bitbases {
namespace {

// Stores an endgame's values, one byte per index and side to move, as separately compressed blocks
// behind a header and an index. Writing fills indices that hold no position, compresses the blocks
// on several threads, and only then builds the index and header, whose sizes and checksums depend
// on the finished blocks. Reading goes the other way: read_packed_index checks the index against
// the header and file size, and Unpacker then checks and expands one block at a time. Without
// BITBASES_ZSTD the index can still be read, but packing and unpacking report failure.
constexpr std::size_t INDEX_HEAD_BYTES = 8;  // block_bytes, blocks

// Keeps the low 32 bits of the 64-bit checksum, so an index entry costs 8 bytes a block: 4 for the
// end, 4 for the sum. Unused in a build without zstd, hence maybe_unused.
[[maybe_unused]] std::uint32_t low_sum(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(checksum(data, size));
}

// Lowest byte first on every host, the order get32 expects: 0x01020304 is stored as 04 03 02 01.
[[maybe_unused]] void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// Plain fseek takes a long, which has 32 bits on Windows, so each platform's call with a wider
// offset is used.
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
// The sum covers the compressed bytes, so a damaged block is refused before zstd sees it. The
// block must expand to exactly `size` bytes: a shorter result fails the last test and a longer one
// is a zstd error. The context is reused from call to call, so threads must not share an Unpacker.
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

// Expects a header that has passed check_header, since h.positions sets the block count the index
// must have. Returns an empty string on success; after a failure `index` may be partly filled and
// must not be used.
std::string read_packed_index(std::FILE* file, const Header& h, std::uint64_t file_size, PackedIndex& index) {
    std::uint8_t head[INDEX_HEAD_BYTES];
    if (!seek_from_start(file, sizeof(Header)) || std::fread(head, 1, sizeof head, file) != sizeof head)
        return "shorter than its index";
    index.block_bytes = get32(head);
    index.blocks = get32(head + 4);
    const std::uint64_t values = 2 * h.positions;
    // The block count is the rounded-up quotient: 2500 values in blocks of 1000 would need (2500 +
    // 999) / 1000 = 3. This test and the file size test below bound `entries` before memory is
    // taken for it.
    if (index.block_bytes < PACKED_MIN_BLOCK || index.block_bytes > PACKED_MAX_BLOCK ||
        index.blocks != (values + index.block_bytes - 1) / index.block_bytes)
        return "index does not match the endgame";
    const std::uint64_t entries = 8ull * index.blocks;
    if (file_size < sizeof(Header) + INDEX_HEAD_BYTES + entries) return "shorter than its index";
    std::vector<std::uint8_t> bytes(INDEX_HEAD_BYTES + entries);
    // The checksum covers the head as well as the entries, so the 8 bytes already read are put
    // back in front.
    std::memcpy(bytes.data(), head, sizeof head);
    if (std::fread(bytes.data() + INDEX_HEAD_BYTES, 1, entries, file) != entries) return "shorter than its index";
    if (checksum(bytes.data(), bytes.size()) != h.reserved) return "index checksum mismatch";
    index.end.resize(index.blocks);
    index.sum.resize(index.blocks);
    std::uint32_t last = 0;
    for (std::uint32_t b = 0; b < index.blocks; ++b) {
        // All ends come first, then all sums. With 3 blocks, end[1] lies at byte 8 + 4 = 12 and
        // sum[1] at 8 + 4 * (3 + 1) = 24.
        index.end[b] = get32(bytes.data() + INDEX_HEAD_BYTES + 4ull * b);
        index.sum[b] = get32(bytes.data() + INDEX_HEAD_BYTES + 4ull * (index.blocks + b));
        // Ends count from data_start and must rise from block to block, so that a block's size, a
        // difference of unsigned ends, cannot wrap.
        if (index.end[b] <= last && b > 0) return "index out of order";
        last = index.end[b];
    }
    index.data_start = sizeof(Header) + bytes.size();
    const std::uint64_t expected = index.data_start + (index.blocks ? index.end.back() : 0);
    // An exact match is asked for, so trailing bytes are refused just as a cut file is.
    if (file_size != expected)
        return "file is " + std::to_string(file_size) + " bytes, expected " + std::to_string(expected);
    return "";
}

namespace {

// write_packed with the values filled where they are (`filled`, 2 * positions of them).
std::string pack_filling(const std::string& path, const Endgame& eg, const Header& plain, std::uint8_t* filled,
                         std::uint32_t block_bytes, int level, int threads) {
#ifndef BITBASES_ZSTD
    (void)path, (void)eg, (void)plain, (void)filled, (void)block_bytes, (void)level, (void)threads;
    return "this build has no compressor (zstd)";
#else
    // The same limits as in read_packed_index, so the reader does not refuse a block size accepted
    // here.
    if (block_bytes < PACKED_MIN_BLOCK || block_bytes > PACKED_MAX_BLOCK) return "block size out of range";
    const std::uint64_t size = 2 * eg.positions;
    const auto blocks = static_cast<std::uint32_t>((size + block_bytes - 1) / block_bytes);
    // Zero or negative counts become 1, and there are no more threads than blocks: 8 threads for 3
    // blocks become 3.
    threads = static_cast<int>(std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(threads, 1)), 1, blocks));
    // Each thread takes the next block: the fill (an index that holds no position takes the
    // value before it) for a block's own indices, its compression after the fill of the block
    // before it has finished (a run of such indices at a block's start reads across).
    std::vector<std::vector<std::uint8_t>> packed(blocks);
    std::vector<std::uint32_t> lead(blocks, 0);  // indices at the block's start holding no position
    std::atomic<std::uint32_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    std::mutex failure_lock;
    // Touches only block b's own bytes and lead[b], so blocks can be filled in parallel. If blocks
    // had 4 values and indices 4, 5 and 7 held no position, block 1 would copy 6 into 7 at once
    // and leave lead[1] = 2 for the serial pass.
    auto fill = [&](std::uint32_t b) {
        const std::uint64_t at = static_cast<std::uint64_t>(b) * block_bytes;
        const std::uint64_t end = std::min<std::uint64_t>(at + block_bytes, size);
        Placement p;
        bool seen = b == 0;  // index 0 keeps its own value
        for (std::uint64_t i = at == 0 ? 1 : at; i < end; ++i) {
            // The second half of the values repeats the index range for the other side to move,
            // hence the remainder.
            if (placement_of(eg, i % eg.positions, p)) seen = true;
            else if (seen) filled[i] = filled[i - 1];
            else ++lead[b];
        }
    };
    auto work = [&] {
        for (std::uint32_t b; (b = next.fetch_add(1)) < blocks && !failed;) fill(b);
    };
    {
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }
    // The runs at blocks' starts, in order: each reads the end of the block before, final by then.
    for (std::uint32_t b = 1; b < blocks; ++b) {
        const std::uint64_t at = static_cast<std::uint64_t>(b) * block_bytes;
        // Ascending order matters: a block without a single position is filled wholly here, and
        // its last value may be what the next block copies.
        for (std::uint64_t i = at; i < at + lead[b]; ++i) filled[i] = filled[i - 1];
    }
    // The fill left the counter at or past `blocks`; without the reset no block would be
    // compressed.
    next = 0;
    auto compress = [&] {
        ZSTD_CCtx* context = ZSTD_createCCtx();
        // ZSTD_compressBound gives the largest size a block can compress to, so one scratch buffer
        // per thread serves for every block.
        std::vector<std::uint8_t> piece(ZSTD_compressBound(block_bytes));
        for (std::uint32_t b; (b = next.fetch_add(1)) < blocks && !failed;) {
            const std::uint64_t at = static_cast<std::uint64_t>(b) * block_bytes;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, size - at));
            const std::size_t made = ZSTD_compressCCtx(context, piece.data(), piece.size(), filled + at, n, level);
            if (ZSTD_isError(made)) {
                // Several threads can fail at once, so the message is written under the lock;
                // `failed` then stops the others at their next block.
                std::lock_guard<std::mutex> hold(failure_lock);
                failure = std::string("compression failed: ") + ZSTD_getErrorName(made);
                failed = true;
                break;
            }
            // Each block has its own element of `packed`, sized beforehand, so no lock is needed.
            packed[b].assign(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made));
        }
        ZSTD_freeCCtx(context);
    };
    {
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(compress);
        compress();
        for (auto& t : pool) t.join();
    }
    if (failed) return failure;

    std::vector<std::uint8_t> index;
    put32(index, block_bytes);
    put32(index, blocks);
    std::uint64_t data_size = 0;
    for (const auto& piece : packed) {
        data_size += piece.size();
        // Ends are running totals in 32 bits: pieces of 100, 250 and 80 bytes give 100, 350 and
        // 430.
        if (data_size > UINT32_MAX) return "compressed data over 4 GB";
        put32(index, static_cast<std::uint32_t>(data_size));
    }
    for (const auto& piece : packed) put32(index, low_sum(piece.data(), piece.size()));

    Header h = plain;
    h.version = PACKED_VERSION;
    // Taken again because the fill changed values, so the sum in `plain` need not hold. The header
    // checksum comes last, as it covers the fields set before it.
    h.data_checksum = checksum(filled, size);
    h.reserved = checksum(index.data(), index.size());
    h.header_checksum = checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum));
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot be written";
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
        for (const auto& piece : packed)
            out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        // Flushing first brings buffered write errors into the test below, before the file can
        // take its final name.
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

}  // namespace

// Works on a copy, which leaves the caller's values as they were but needs another 2 * positions
// bytes of memory.
std::string write_packed(const std::string& path, const Endgame& eg, const Header& plain, const std::uint8_t* values,
                         std::uint32_t block_bytes, int level, int threads) {
    std::vector<std::uint8_t> filled(values, values + 2 * eg.positions);
    return pack_filling(path, eg, plain, filled.data(), block_bytes, level, threads);
}

// Saves that copy by filling the caller's array itself. Indices holding no position are
// overwritten there, even if compression or writing fails afterwards.
std::string write_packed_in_place(const std::string& path, const Endgame& eg, const Header& plain, std::uint8_t* values,
                                  std::uint32_t block_bytes, int level, int threads) {
    return pack_filling(path, eg, plain, values, block_bytes, level, threads);
}

}  // namespace bitbases
