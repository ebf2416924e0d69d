// An endgame's positions grouped by where its pawns stand. A move that is no capture, promotion or
// pawn move keeps every pawn where it is (or, crossing the file mirror, on the mirrored files),
// and a pawn move only goes forward: each group is solved on its own, the pawns furthest
// advanced first, a pawn move read from a group already finished. The generator holds its
// values group by group (the groups one after the other), so that a group's work stays in a
// small range of memory; only the finished values are put back in file order to be written.
// A pawnless endgame is one group in file order.
#pragma once

#include <algorithm>
#include <atomic>
#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <cstdint>
#include <vector>

#include "bitbases/endgame.h"
#include "parallel.h"

namespace bitbases {

class Slices {
  public:
    explicit Slices(const Endgame& eg) : eg_(eg) {
        std::uint64_t rest = 1;
        for (int i = 0; i < eg.pieces; ++i) {
            if (eg.type[i] == PAWN) {
                pawn_slot_[pawns_++] = i;
                configs_ *= PAWN_SQUARES;
            } else {
                rest *= 64;
            }
        }
        others_ = rest * (eg.pawns ? KING_PAIRS_PAWNS : KING_PAIRS_PAWNLESS);
        if (pawns_ == 1) {
            after_bits_ = 6 * (eg.pieces - 1 - pawn_slot_[0]);
            after_mask_ = (1ull << after_bits_) - 1;
            others_bits_ = __builtin_ctzll(others_);
        }
        member_of_.assign(configs_, 0);
        slice_of_.assign(configs_, 0);
        // Every pawn placement with its mirror image: those where a pawn can promote first (a pawn
        // move keeps a pawn on its last rank but one there, so they lead only among themselves),
        // each part most advanced first. Done with them, the generator frees the files only
        // promotions lead into, which with two or three pawns would otherwise be held to the end.
        std::vector<std::vector<std::uint32_t>> groups;
        std::vector<int> seen(configs_, -1);
        for (std::uint32_t c = 0; c < configs_; ++c) {
            if (seen[c] >= 0) continue;
            std::uint32_t m = mirrored(c);
            seen[c] = seen[m] = static_cast<int>(groups.size());
            groups.push_back(c == m ? std::vector<std::uint32_t>{c} : std::vector<std::uint32_t>{c, m});
        }
        std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
            if (promotes(a[0]) != promotes(b[0])) return promotes(a[0]);
            return advance(a[0]) > advance(b[0]);
        });
        std::uint64_t base = 0;
        for (std::size_t s = 0; s < groups.size(); ++s) {
            Slice slice;
            slice.configs = groups[s];
            slice.size = groups[s].size() * others_;
            slice.base = base;
            slice.promotes = promotes(groups[s][0]);
            base += 2 * slice.size;
            for (std::size_t m = 0; m < groups[s].size(); ++m) {
                member_of_[groups[s][m]] = static_cast<std::uint32_t>(m);
                slice_of_[groups[s][m]] = static_cast<std::uint32_t>(s);
            }
            slices_.push_back(slice);
        }
    }

    struct Slice {
        std::vector<std::uint32_t> configs;  // pawn placements held, each `others` positions
        std::uint64_t size = 0;              // positions per side to move
        std::uint64_t base = 0;              // where its values start (White to move, then Black)
        bool promotes = false;               // a pawn stands on its last rank but one
    };

    int count() const { return static_cast<int>(slices_.size()); }
    const Slice& slice(int s) const { return slices_[s]; }
    bool in_file_order() const { return pawns_ == 0; }
    // The last slice in which a pawn can promote, -1 when none.
    int last_promoting() const {
        for (int s = count() - 1; s >= 0; --s)
            if (slices_[s].promotes) return s;
        return -1;
    }

    // The slice of a file index and its place there.
    void locate(std::uint64_t index, int& slice, std::uint64_t& local) const {
        if (pawns_ == 0) {
            slice = 0;
            local = index;
            return;
        }
        if (pawns_ == 1) {  // the common case, in shifts: the digits after the pawn's are of 64
            const std::uint64_t high = index >> after_bits_;
            const auto config = static_cast<std::uint32_t>(high % PAWN_SQUARES);
            slice = static_cast<int>(slice_of_[config]);
            local = static_cast<std::uint64_t>(member_of_[config]) << others_bits_ |
                    ((high / PAWN_SQUARES) << after_bits_ | (index & after_mask_));
            return;
        }
        std::uint64_t rest = index, other = 0, scale = 1;
        std::uint32_t config = 0, config_scale = 1;
        for (int i = eg_.pieces - 1; i >= 0; --i) {
            if (eg_.type[i] == PAWN) {
                config += static_cast<std::uint32_t>(rest % PAWN_SQUARES) * config_scale;
                config_scale *= PAWN_SQUARES;
                rest /= PAWN_SQUARES;
            } else {
                other += (rest & 63) * scale;
                scale *= 64;
                rest >>= 6;
            }
        }
        other += rest * scale;
        slice = static_cast<int>(slice_of_[config]);
        local = member_of_[config] * others_ + other;
    }
    // Where the value of a file index with `side` to move is held.
    std::uint64_t at(int side, std::uint64_t index) const {
        int s;
        std::uint64_t local;
        locate(index, s, local);
        return slices_[s].base + side * slices_[s].size + local;
    }
    // The file index of a place in a slice.
    std::uint64_t index(int s, std::uint64_t local) const {
        if (pawns_ == 0) return local;
        const Slice& slice = slices_[s];
        if (pawns_ == 1) {  // others_ is a power of two
            const std::uint64_t config = slice.configs[local >> others_bits_];
            const std::uint64_t other = local & (others_ - 1);
            return ((other >> after_bits_) * PAWN_SQUARES + config) << after_bits_ | (other & after_mask_);
        }
        std::uint32_t config = slice.configs[local / others_];
        std::uint64_t other = local % others_;
        // Digits of the other men, last slot first, then the king pair on top.
        std::uint64_t digits[MAX_PIECES];
        for (int i = eg_.pieces - 1; i >= 0; --i) {
            if (eg_.type[i] == PAWN) continue;
            digits[i] = other & 63;
            other >>= 6;
        }
        std::uint64_t index = other;
        int k = 0;
        for (int i = 0; i < eg_.pieces; ++i) {
            if (eg_.type[i] == PAWN) index = index * PAWN_SQUARES + digit_of(config, k++);
            else index = index * 64 + digits[i];
        }
        return index;
    }

  private:
    // Pawn placements numbered by their digits, first pawn slot highest.
    int digit_of(std::uint32_t config, int k) const {
        for (int j = pawns_ - 1; j > k; --j) config /= PAWN_SQUARES;
        return static_cast<int>(config % PAWN_SQUARES);
    }
    std::uint32_t mirrored(std::uint32_t config) const {
        std::uint32_t m = 0;
        for (int k = 0; k < pawns_; ++k) m = m * PAWN_SQUARES + static_cast<std::uint32_t>(digit_of(config, k) ^ 7);
        return m;
    }
    // Whether a pawn stands on its last rank but one (the mirror image keeps the ranks).
    bool promotes(std::uint32_t config) const {
        for (int k = 0; k < pawns_; ++k) {
            const int rank = (digit_of(config, k) + 8) / 8;
            if (rank == (eg_.colour[pawn_slot_[k]] == WHITE ? 6 : 1)) return true;
        }
        return false;
    }
    // Ranks the pawns have advanced, summed: a pawn move adds one or two.
    int advance(std::uint32_t config) const {
        int sum = 0;
        for (int k = 0; k < pawns_; ++k) {
            int rank = (digit_of(config, k) + 8) / 8;
            sum += eg_.colour[pawn_slot_[k]] == WHITE ? rank : 7 - rank;
        }
        return sum;
    }

    const Endgame& eg_;
    int pawns_ = 0;
    int pawn_slot_[MAX_PIECES] = {};
    std::uint32_t configs_ = 1;
    std::uint64_t others_ = 0;  // positions per pawn placement and side
    int after_bits_ = 0;        // one pawn: the bits of the digits after its digit
    std::uint64_t after_mask_ = 0;
    int others_bits_ = 0;
    std::vector<std::uint32_t> member_of_, slice_of_;
    std::vector<Slice> slices_;
};

// Bytes of a size known at the start, all zero: taken from the system as they are first written,
// so that the slices not reached yet take no memory, and in large pages where the system has
// them (the look-ups jump about; small pages spend much of their time on the page tables).
class ZeroBytes {
  public:
    ZeroBytes() = default;
    ~ZeroBytes() { release(); }
    ZeroBytes(const ZeroBytes&) = delete;
    ZeroBytes& operator=(const ZeroBytes&) = delete;
    void allocate(std::uint64_t size) {
        release();
        if (size == 0) return;
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        madvise(at, size, MADV_HUGEPAGE);
        data_ = static_cast<std::uint8_t*>(at);
        size_ = size;
    }
    void release() {
        if (data_ != nullptr) munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t& operator[](std::uint64_t k) { return data_[k]; }
    std::uint8_t operator[](std::uint64_t k) const { return data_[k]; }

  private:
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

// The values of an endgame held slice by slice, in file order (White to move, then Black), with
// `none` (the mark of a position not held) read as a draw.
template <class Values>
std::vector<std::uint8_t> in_file_order(const Slices& slices, const Values& values, std::uint64_t n, int threads,
                                        std::uint8_t none) {
    std::vector<std::uint8_t> out(2 * n);
    std::atomic<std::uint64_t> ignored{0};
    parallel_for(threads, 2 * n, ignored, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t k = begin; k < end; ++k) {
            std::uint8_t v = values[slices.at(static_cast<int>(k / n), k % n)];
            out[k] = v == none ? 0 : v;
        }
    });
    return out;
}

}  // namespace bitbases
