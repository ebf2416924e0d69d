// Win/draw/loss files: values turned into runs, runs coded into blocks, and a position's value
// found again by decoding the runs of its block up to it.
#include "bitbases/wdl.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <thread>

#include "bitbases/packed.h"

namespace bitbases {
namespace {

// The index after the header: seven words, then each block's first offset, then each page's sum.
constexpr std::size_t WDL_INDEX_HEAD = 28;
constexpr std::uint32_t MAX_ORDER = 16;
// Leading zeros of a run length's code beyond what any length below 2^32 needs: a damaged block.
constexpr int MAX_ZEROS = 40;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bits to write one of `n` choices.
std::uint32_t bits_for(std::uint32_t n) { return n <= 1 ? 0 : static_cast<std::uint32_t>(std::bit_width(n - 1)); }

// Bits of the run-length code of order k for a run of `length` (Exp-Golomb: length - 1 + 2^k
// written in its bit width b, after b - 1 - k zeros).
std::uint32_t code_bits(std::uint64_t length, std::uint32_t k) {
    const auto b = static_cast<std::uint32_t>(std::bit_width(length - 1 + (1ull << k)));
    return 2 * b - 1 - k;
}

struct Run {
    std::uint8_t value;
    std::uint32_t length;
};

// Bits into a block, the first in the top of its first byte.
class BitWriter {
  public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    void put(std::uint64_t v, std::uint32_t bits) {
        for (std::uint32_t i = bits; i-- > 0; ++at_)
            if (v >> i & 1) out_[at_ >> 3] |= static_cast<std::uint8_t>(0x80 >> (at_ & 7));
    }
    void skip(std::uint32_t bits) { at_ += bits; }

  private:
    std::uint8_t* out_;
    std::uint32_t at_ = 0;
};

}  // namespace

std::string wdl_file_name(const Endgame& eg) { return eg.name + WDL_SUFFIX; }

std::uint8_t wdl_of_dtm(std::uint8_t dtm) { return is_win(dtm) ? WDL_WIN : is_loss(dtm) ? WDL_LOSS : WDL_DRAW; }

std::uint8_t wdl_of_fifty(std::uint8_t fifty) {
    if (fifty_win(fifty)) return WDL_WIN;
    if (fifty_loss(fifty)) return WDL_LOSS;
    if (fifty == FIFTY_CURSED_WIN) return WDL_CURSED_WIN;
    if (fifty == FIFTY_BLESSED_LOSS) return WDL_BLESSED_LOSS;
    return WDL_DRAW;
}

namespace {

// The men of an index with a side to move; false when a probe never reads it.
bool men_at(const Endgame& eg, int side, std::uint64_t index, ProbeMen& men) {
    Placement p;
    if (!placement_of(eg, index, p)) return false;
    men = ProbeMen{};
    men.side = side;
    men.king[WHITE] = p.king[WHITE];
    men.king[BLACK] = p.king[BLACK];
    men.count = eg.pieces;
    std::uint64_t occupied = (1ull << p.king[WHITE]) | (1ull << p.king[BLACK]);
    for (int i = 0; i < eg.pieces; ++i) {
        men.colour[i] = eg.colour[i];
        men.type[i] = eg.type[i];
        men.square[i] = p.square[i];
        occupied |= 1ull << p.square[i];
    }
    return !king_en_prise(men, occupied);
}

}  // namespace

bool has_like_pieces(const Endgame& eg) {
    for (int i = 0; i + 1 < eg.pieces; ++i)
        if (eg.colour[i] == eg.colour[i + 1] && eg.type[i] == eg.type[i + 1]) return true;
    return false;
}

std::uint64_t like_pieces_index(const Endgame& eg, std::uint64_t index) {
    Placement p;
    placement_at(eg, index, p);
    // Every order of the squares within each run of like pieces: at most three of one kind.
    int order[MAX_PIECES] = {0, 1, 2};
    std::uint64_t least = index;
    while (std::next_permutation(order, order + eg.pieces)) {
        bool kinds_kept = true;
        for (int i = 0; i < eg.pieces; ++i)
            kinds_kept = kinds_kept && eg.colour[order[i]] == eg.colour[i] && eg.type[order[i]] == eg.type[i];
        if (!kinds_kept) continue;
        Placement q = p;
        for (int i = 0; i < eg.pieces; ++i) q.square[i] = p.square[order[i]];
        least = std::min(least, index_of(eg, q));
    }
    return least;
}

bool wdl_men(const Endgame& eg, int side, std::uint64_t index, ProbeMen& men) { return men_at(eg, side, index, men); }

int best_capture(const ProbeMen& men, int (*value)(const ProbeMen& after, void* context), void* context) {
    ProbeMen after[MAX_CAPTURES];
    const int n = captures(men, after);
    int best = -1;
    for (int i = 0; i < n; ++i) {
        const int v = value(after[i], context);
        if (v < 0 || v >= WDL_VALUES) return -2;
        best = std::max(best, WDL_VALUES - 1 - v);
    }
    return best;
}

void wdl_values(const Endgame& eg, const std::uint8_t* dtm, std::uint8_t* out, std::uint64_t from, std::uint64_t to) {
    const bool like = has_like_pieces(eg);
    for (std::uint64_t i = from; i < to; ++i) {
        ProbeMen men;
        // Nor a position with like pieces in another order: it is read at the least of its indices.
        if (!men_at(eg, i < eg.positions ? WHITE : BLACK, i % eg.positions, men) ||
            (like && like_pieces_index(eg, i % eg.positions) != i % eg.positions))
            out[i] = WDL_ANY;
        else out[i] = wdl_of_dtm(dtm[i]);
    }
}

void wdl_apply_fifty(const std::uint8_t* fifty, std::uint8_t* out, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t i = from; i < to; ++i)
        if (out[i] != WDL_ANY) out[i] = wdl_of_fifty(fifty[i]);
}

std::string wdl_mark_captures(const Endgame& eg, std::uint8_t* out, std::uint64_t from, std::uint64_t to,
                              CaptureValue value, void* context) {
    for (std::uint64_t i = from; i < to; ++i) {
        // A loss allows nothing below it: no capture changes what is written.
        if (out[i] == WDL_ANY || out[i] == WDL_LOSS) continue;
        const int side = i < eg.positions ? WHITE : BLACK;
        ProbeMen men;
        men_at(eg, side, i % eg.positions, men);
        const int v = out[i];
        const int c = best_capture(men, value, context);
        if (c > v)
            return "index " + std::to_string(i % eg.positions) + (side == WHITE ? " (White" : " (Black") +
                   " to move): a capture reaches more than the file's value";
        if (c == v) out[i] = static_cast<std::uint8_t>(v | WDL_AT_MOST);
    }
    return "";
}

namespace {

// The digits of an index, each with its radix: the king pair (with pawns: the White king's
// square, then the Black king's), then one per piece slot.
int digits_of(const Endgame& eg, std::uint32_t radix[MAX_DIGITS]) {
    int n = 0;
    if (eg.pawns) {
        radix[n++] = KING_PAIRS_PAWNS / 64;
        radix[n++] = 64;
    } else {
        radix[n++] = KING_PAIRS_PAWNLESS;
    }
    for (int i = 0; i < eg.pieces; ++i) radix[n++] = eg.type[i] == PAWN ? PAWN_SQUARES : 64;
    return n;
}

// Which values a position allows: one, those up to one, or any.
std::uint32_t allowed(std::uint8_t v) {
    if (v == WDL_ANY) return (1u << WDL_VALUES) - 1;
    if (v & WDL_AT_MOST) return (2u << (v & 7)) - 1;
    return 1u << v;
}

}  // namespace

DigitOrder::DigitOrder(const Endgame& eg, const std::uint32_t packed[2]) {
    count = digits_of(eg, radix);
    positions = eg.positions;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < MAX_DIGITS; ++j) order[side][j] = static_cast<std::uint8_t>(packed[side] >> (4 * j) & 15);
}

DigitOrder::DigitOrder(const Endgame& eg) {
    count = digits_of(eg, radix);
    positions = eg.positions;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < MAX_DIGITS; ++j) order[side][j] = static_cast<std::uint8_t>(j);
}

bool DigitOrder::valid() const {
    for (int side = 0; side < 2; ++side) {
        std::uint32_t seen = 0;
        for (int j = 0; j < MAX_DIGITS; ++j) {
            if (j < count ? order[side][j] >= count : order[side][j] != j) return false;
            seen |= 1u << order[side][j];
        }
        if (seen != (1u << MAX_DIGITS) - 1) return false;
    }
    return true;
}

std::uint32_t DigitOrder::packed(int side) const {
    std::uint32_t p = 0;
    for (int j = 0; j < MAX_DIGITS; ++j) p |= static_cast<std::uint32_t>(order[side][j]) << (4 * j);
    return p;
}

std::uint64_t DigitOrder::offset_of(std::uint64_t offset) const {
    const int side = offset >= positions ? 1 : 0;
    std::uint64_t index = offset - static_cast<std::uint64_t>(side) * positions;
    std::uint32_t digit[MAX_DIGITS];
    for (int d = count - 1; d >= 0; --d) {
        digit[d] = static_cast<std::uint32_t>(index % radix[d]);
        index /= radix[d];
    }
    std::uint64_t out = 0;
    const std::uint8_t* o = order[side];
    for (int j = 0; j < count; ++j) out = out * radix[o[j]] + digit[o[j]];
    return static_cast<std::uint64_t>(side) * positions + out;
}

std::uint64_t DigitOrder::index_offset_of(std::uint64_t stored) const {
    const int side = stored >= positions ? 1 : 0;
    std::uint64_t rest = stored - static_cast<std::uint64_t>(side) * positions;
    std::uint32_t digit[MAX_DIGITS];
    const std::uint8_t* o = order[side];
    for (int j = count - 1; j >= 0; --j) {
        digit[o[j]] = static_cast<std::uint32_t>(rest % radix[o[j]]);
        rest /= radix[o[j]];
    }
    std::uint64_t out = 0;
    for (int d = 0; d < count; ++d) out = out * radix[d] + digit[d];
    return static_cast<std::uint64_t>(side) * positions + out;
}

namespace {

// The plain file's offsets of consecutive places, a step at a time without a division: the
// digits counted up in the side's order, the offset moved by each digit's stride.
class PlaceWalk {
  public:
    PlaceWalk(const DigitOrder& o, std::uint64_t stored) : o_(&o) {
        side_ = stored >= o.positions ? 1 : 0;
        std::uint64_t rest = stored - static_cast<std::uint64_t>(side_) * o.positions;
        left_ = o.positions - rest;
        for (int j = o.count - 1; j >= 0; --j) {
            const int d = o.order[side_][j];
            digit_[d] = static_cast<std::uint32_t>(rest % o.radix[d]);
            rest /= o.radix[d];
        }
        stride_[o.count - 1] = 1;
        for (int d = o.count - 2; d >= 0; --d) stride_[d] = stride_[d + 1] * o.radix[d + 1];
        offset_ = static_cast<std::uint64_t>(side_) * o.positions;
        for (int d = 0; d < o.count; ++d) offset_ += digit_[d] * stride_[d];
    }
    std::uint64_t offset() const { return offset_; }
    // To the next place: past a side's last, the other side's first; past the file's last, stays.
    void next() {
        if (--left_ == 0) {
            if (side_ == 0) *this = PlaceWalk(*o_, o_->positions);
            return;
        }
        for (int j = o_->count - 1; j >= 0; --j) {
            const int d = o_->order[side_][j];
            offset_ += stride_[d];
            if (++digit_[d] < o_->radix[d]) return;
            offset_ -= stride_[d] * o_->radix[d];
            digit_[d] = 0;
        }
    }

  private:
    const DigitOrder* o_;
    int side_ = 0;
    std::uint64_t left_ = 0, offset_ = 0;
    std::uint32_t digit_[MAX_DIGITS] = {};
    std::uint64_t stride_[MAX_DIGITS] = {};
};

}  // namespace

std::string write_wdl(const std::string& path, const Endgame& eg, const Header& dtm, const std::uint8_t* values,
                      std::uint32_t block_bytes) {
    if (block_bytes < WDL_MIN_BLOCK || block_bytes > WDL_MAX_BLOCK || !std::has_single_bit(block_bytes))
        return "block size out of range";
    const std::uint64_t total = 2 * eg.positions;
    if (total > UINT32_MAX) return "too many positions for one file";
    std::uint64_t counts[2][3] = {};
    std::uint32_t present = 0;
    for (std::uint64_t i = 0; i < total; ++i) {
        const std::uint8_t v = values[i];
        if (v == WDL_ANY) continue;
        if ((v & 7) >= WDL_VALUES || (v & ~(WDL_AT_MOST | 7)) != 0) return "value out of range at index " + std::to_string(i);
        const int w = v & 7;
        ++counts[i < eg.positions ? 0 : 1][w == WDL_WIN ? 0 : w == WDL_LOSS ? 2 : 1];
        if (!(v & WDL_AT_MOST)) present |= 1u << w;
    }
    if (present == 0) present = 1u << WDL_DRAW;
    // Only values that some position needs are written: a position allowing others takes one of them.
    const auto usable = [present](std::uint8_t v) { return allowed(v) & present; };

    // For each side to move the order of the digits that makes the fewest runs, counted on
    // pieces spread evenly over its places (about the same work for any count of digits).
    DigitOrder best(eg);
    const auto choose = [&](int side) {
        std::uint8_t perm[MAX_DIGITS] = {0, 1, 2, 3, 4};
        std::uint64_t orders = 1;
        for (int n = 2; n <= best.count; ++n) orders *= static_cast<std::uint64_t>(n);
        constexpr std::uint64_t PIECES = 256, BUDGET = 1ull << 29;
        const std::uint64_t spacing = eg.positions / PIECES;
        const std::uint64_t piece = std::max<std::uint64_t>(1, std::min(spacing, BUDGET / PIECES / orders));
        std::uint64_t fewest = UINT64_MAX;
        do {
            DigitOrder trial(eg);  // its own: the other side's row is being chosen meanwhile
            for (int j = 0; j < best.count; ++j) trial.order[side][j] = perm[j];
            std::uint64_t count = 0;
            for (std::uint64_t p = 0; p < PIECES; ++p) {
                std::uint32_t mask = 0;
                PlaceWalk walk(trial, static_cast<std::uint64_t>(side) * eg.positions + p * spacing);
                for (std::uint64_t k = 0; k < piece; ++k, walk.next()) {
                    const std::uint32_t a = usable(values[walk.offset()]);
                    if ((mask & a) == 0) {
                        ++count;
                        mask = a;
                    } else {
                        mask &= a;
                    }
                }
            }
            if (count < fewest) {
                fewest = count;
                std::copy(trial.order[side], trial.order[side] + MAX_DIGITS, best.order[side]);
            }
        } while (std::next_permutation(perm, perm + best.count));
    };
    // The two sides side by side.
    std::thread white(choose, 0);
    choose(1);
    white.join();

    // Runs in that order: each as long as one value is allowed by every position in it.
    std::vector<Run> runs;
    PlaceWalk walk(best, 0);
    for (std::uint64_t i = 0; i < total;) {
        std::uint32_t mask = usable(values[walk.offset()]);
        std::uint64_t j = i + 1;
        for (walk.next(); j < total; ++j, walk.next()) {
            const std::uint32_t next = mask & usable(values[walk.offset()]);
            if (next == 0) break;
            mask = next;
        }
        // Of the values the run allows, a draw where it can (the commonest), else the lowest.
        const auto v = static_cast<std::uint8_t>(mask >> WDL_DRAW & 1 ? int{WDL_DRAW} : std::countr_zero(mask));
        if (!runs.empty() && runs.back().value == v) runs.back().length += static_cast<std::uint32_t>(j - i);
        else runs.push_back({v, static_cast<std::uint32_t>(j - i)});
        i = j;
    }

    std::uint8_t rank_of_value[WDL_VALUES] = {};
    std::uint32_t np = 0;
    for (int v = 0; v < WDL_VALUES; ++v)
        if (present >> v & 1) rank_of_value[v] = static_cast<std::uint8_t>(np++);
    const std::uint32_t value_bits = bits_for(np), change_bits = bits_for(np - 1);

    // The code's order: the one that writes the runs in the fewest bits.
    std::uint32_t order = 0;
    std::uint64_t fewest = UINT64_MAX;
    for (std::uint32_t k = 0; k <= MAX_ORDER; ++k) {
        std::uint64_t bits = 0;
        for (const Run& r : runs) bits += code_bits(r.length, k) + change_bits;
        if (bits < fewest) {
            fewest = bits;
            order = k;
        }
    }

    // Blocks: whole runs, as many as fit; a block begins with its first run's value.
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> starts;
    const std::uint32_t capacity = 8 * block_bytes;
    std::uint64_t offset = 0;
    for (std::size_t r = 0; r < runs.size();) {
        starts.push_back(static_cast<std::uint32_t>(offset));
        data.resize(data.size() + block_bytes);
        BitWriter out(data.data() + data.size() - block_bytes);
        std::uint32_t used = value_bits;
        out.put(rank_of_value[runs[r].value], value_bits);
        for (bool first = true; r < runs.size(); first = false) {
            const std::uint32_t bits = code_bits(runs[r].length, order) + (first ? 0 : change_bits);
            if (used + bits > capacity) break;
            if (!first) {
                const std::uint32_t from = rank_of_value[runs[r - 1].value], to = rank_of_value[runs[r].value];
                out.put((to + np - from - 1) % np, change_bits);
            }
            const std::uint64_t m = runs[r].length - 1 + (1ull << order);
            const auto width = static_cast<std::uint32_t>(std::bit_width(m));
            out.skip(width - 1 - order);
            out.put(m, width);
            used += bits;
            offset += runs[r].length;
            ++r;
        }
    }
    const auto blocks = static_cast<std::uint32_t>(starts.size());
    const auto pages = static_cast<std::uint32_t>((data.size() + WDL_PAGE_BYTES - 1) / WDL_PAGE_BYTES);
    std::vector<std::uint8_t> index;
    for (std::uint32_t v : {block_bytes, blocks, order, present, pages, best.packed(0), best.packed(1)}) put32(index, v);
    for (std::uint32_t s : starts) put32(index, s);
    for (std::uint32_t p = 0; p < pages; ++p) {
        const std::size_t at = static_cast<std::size_t>(p) * WDL_PAGE_BYTES;
        put32(index, static_cast<std::uint32_t>(checksum(data.data() + at, std::min<std::size_t>(WDL_PAGE_BYTES, data.size() - at))));
    }

    Header h = dtm;
    h.version = WDL_VERSION;
    h.encoding = ENCODING_WDL;
    std::memcpy(h.counts, counts, sizeof h.counts);
    h.data_checksum = checksum(data.data(), data.size());
    h.reserved = checksum(index.data(), index.size());
    h.header_checksum = checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum));
    const std::string temp = path + ".tmp";
    std::remove(temp.c_str());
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
}

std::string WdlTable::load(std::FILE* file, const Header& h, std::uint64_t file_size) {
    header_ = h;
    total_ = 2 * h.positions;
    if (total_ > UINT32_MAX) return "too many positions";
    std::uint8_t head[WDL_INDEX_HEAD];
    if (!seek_from_start(file, sizeof(Header)) || std::fread(head, 1, sizeof head, file) != sizeof head)
        return "shorter than its index";
    block_bytes_ = get32(head);
    blocks_ = get32(head + 4);
    order_ = get32(head + 8);
    present_ = get32(head + 12);
    const std::uint32_t pages = get32(head + 16);
    if (block_bytes_ < WDL_MIN_BLOCK || block_bytes_ > WDL_MAX_BLOCK || !std::has_single_bit(block_bytes_) ||
        blocks_ == 0 || blocks_ > total_ || order_ > MAX_ORDER || present_ == 0 || present_ >= 1u << WDL_VALUES)
        return "index does not fit the format";
    const Endgame* eg = find_endgame(std::string(h.endgame, strnlen(h.endgame, sizeof h.endgame)));
    if (eg == nullptr) return "index does not fit the format";
    const std::uint32_t orders[2] = {get32(head + 20), get32(head + 24)};
    digits_ = DigitOrder(*eg, orders);
    if (!digits_.valid()) return "index does not fit the format";
    const std::uint64_t data_bytes = static_cast<std::uint64_t>(blocks_) * block_bytes_;
    if (pages != (data_bytes + WDL_PAGE_BYTES - 1) / WDL_PAGE_BYTES) return "index does not fit the format";
    const std::uint64_t index_bytes = WDL_INDEX_HEAD + 4ull * blocks_ + 4ull * pages;
    const std::uint64_t expected = sizeof(Header) + index_bytes + data_bytes;
    if (file_size != expected)
        return "file is " + std::to_string(file_size) + " bytes, expected " + std::to_string(expected);
    std::vector<std::uint8_t> index(static_cast<std::size_t>(index_bytes));
    std::memcpy(index.data(), head, sizeof head);
    if (std::fread(index.data() + WDL_INDEX_HEAD, 1, index.size() - WDL_INDEX_HEAD, file) != index.size() - WDL_INDEX_HEAD)
        return "shorter than its index";
    if (checksum(index.data(), index.size()) != h.reserved) return "index checksum mismatch";
    start_.resize(blocks_ + 1);
    for (std::uint32_t b = 0; b < blocks_; ++b) {
        start_[b] = get32(index.data() + WDL_INDEX_HEAD + 4ull * b);
        if (b == 0 ? start_[b] != 0 : start_[b] <= start_[b - 1]) return "index out of order";
    }
    if (start_[blocks_ - 1] >= total_) return "index out of order";
    start_[blocks_] = static_cast<std::uint32_t>(total_);

    // Padding for the looks past a block's end that a damaged last block may make (at most 20 bytes).
    data_.assign(static_cast<std::size_t>(data_bytes) + 32, 0);
    if (std::fread(data_.data(), 1, static_cast<std::size_t>(data_bytes), file) != data_bytes) return "read failed";
    bad_.assign(pages, 0);
    bad_count_ = 0;
    for (std::uint32_t p = 0; p < pages; ++p) {
        const std::size_t at = static_cast<std::size_t>(p) * WDL_PAGE_BYTES;
        const std::size_t n = std::min<std::size_t>(WDL_PAGE_BYTES, static_cast<std::size_t>(data_bytes) - at);
        const std::uint32_t sum = get32(index.data() + WDL_INDEX_HEAD + 4ull * blocks_ + 4ull * p);
        if (static_cast<std::uint32_t>(checksum(data_.data() + at, n)) != sum) {
            if (bad_count_++ == 0) first_bad_ = p;
            bad_[p] = 1;
        }
    }

    std::uint32_t np = 0;
    for (int v = 0; v < WDL_VALUES; ++v)
        if (present_ >> v & 1) value_of_rank_[np++] = static_cast<std::uint8_t>(v);
    value_bits_ = bits_for(np);
    change_bits_ = bits_for(np - 1);
    block_shift_ = static_cast<std::uint32_t>(std::countr_zero(block_bytes_));
    // The lookup: about one entry a block, so that a position's block is one or two steps on.
    shift_ = static_cast<std::uint32_t>(std::bit_width(std::max<std::uint64_t>(1, total_ / blocks_)) - 1);
    lookup_.resize(static_cast<std::size_t>((total_ - 1) >> shift_) + 1);
    std::uint32_t b = 0;
    for (std::size_t j = 0; j < lookup_.size(); ++j) {
        const std::uint64_t at = static_cast<std::uint64_t>(j) << shift_;
        while (start_[b + 1] <= at) ++b;
        lookup_[j] = b;
    }
    return "";
}

bool WdlTable::value(std::uint64_t index_offset, std::uint8_t& out) const {
    if (index_offset >= total_) return false;
    const std::uint64_t offset = digits_.offset_of(index_offset);
    const auto target = static_cast<std::uint32_t>(offset);
    std::uint32_t b = lookup_[offset >> shift_];
    while (start_[b + 1] <= target) ++b;
    const std::uint64_t first_byte = static_cast<std::uint64_t>(b) << block_shift_;
    if (bad_[first_byte / WDL_PAGE_BYTES]) return false;
    const std::uint8_t* block = data_.data() + first_byte;
    // 57 or more bits from bit `at` of the block, the first in the top bit.
    const auto peek = [block](std::uint32_t at) {
        std::uint64_t w;
        std::memcpy(&w, block + (at >> 3), 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return w << (at & 7);
    };
    const std::uint32_t limit = 8 * block_bytes_;
    const std::uint32_t np = static_cast<std::uint32_t>(std::popcount(present_));
    std::uint32_t rank = value_bits_ ? static_cast<std::uint32_t>(peek(0) >> (64 - value_bits_)) : 0;
    if (rank >= np) return false;
    std::uint32_t at = value_bits_;
    std::uint32_t left = target - start_[b];
    const std::uint32_t order = order_, change_bits = change_bits_;
    for (;;) {
        if (at > limit) return false;
        // One look at 57 bits or more serves a run whose code and change of value fit in them.
        const std::uint64_t w = peek(at);
        const auto zeros = static_cast<std::uint32_t>(std::countl_zero(w));
        const std::uint32_t width = zeros + order + 1;
        std::uint64_t length;
        std::uint32_t step;
        if (zeros + width + change_bits <= 57) {
            length = ((w << zeros) >> (64 - width)) - (1ull << order) + 1;
            step = change_bits ? static_cast<std::uint32_t>((w << (zeros + width)) >> (64 - change_bits)) : 0;
            at += zeros + width + change_bits;
        } else {
            if (zeros > MAX_ZEROS) return false;
            at += zeros;
            length = (peek(at) >> (64 - width)) - (1ull << order) + 1;
            at += width;
            step = change_bits ? static_cast<std::uint32_t>(peek(at) >> (64 - change_bits)) : 0;
            at += change_bits;
        }
        if (left < length) {
            out = value_of_rank_[rank];
            return true;
        }
        left -= static_cast<std::uint32_t>(length);
        rank += 1 + step;
        if (rank >= np) rank -= np;
        if (rank >= np) return false;
    }
}

}  // namespace bitbases
