// The retrograde loop. Distances are resolved in plies, one ply a round: a position lost in
// N plies makes every position that can move into it won in N + 1 (found by moving backward);
// a position becomes lost once every move leads to a position won for the opponent (a counter
// of its moves inside the slice, counted down as they are found won) and its captures,
// promotions and pawn moves lose no slower: the smaller files give the first two, the slices
// solved before the last (slices.h; a double step that can be answered en passant is worth the
// better of the position and the captures). Whatever is left is drawn.
#include "generate.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#include "bitbases/packed.h"
#include "bitbases/table.h"
#include "conversions.h"
#include "men.h"
#include "parallel.h"
#include "slices.h"

namespace bitbases {
namespace {

// Counter byte values beyond any move count.
constexpr std::uint8_t NOT_HELD = 255;  // no position, or the side not to move is in check
constexpr std::uint8_t STALEMATE = 254;
constexpr std::uint8_t MOST_COUNTED = 253;
// The best capture or promotion, as a value byte; none, or a draw (a loss in 0 cannot follow a
// move, so its code marks the draw).
constexpr std::uint8_t CONV_NONE = 0;
constexpr std::uint8_t CONV_DRAW = LOSS_BASE;

constexpr int MAX_PLY = 2 * MAX_WIN_MOVES;  // a loss in 127 moves
constexpr int SCORE_TOP = 1000;  // a score is SCORE_TOP - plies for a win, its negation for a loss
constexpr int SCORE_NONE = INT_MIN;
constexpr int MOVES_MAX = 128;

int score_of(std::uint8_t v) {
    if (v == DRAW) return 0;
    return is_win(v) ? SCORE_TOP - plies_to_mate(v) : -(SCORE_TOP - plies_to_mate(v));
}

int plies_of(int score) { return SCORE_TOP - (score > 0 ? score : -score); }

// The value byte of a score; false when the distance does not fit.
bool code_of(int score, std::uint8_t& v) {
    if (score == 0) {
        v = DRAW;
        return true;
    }
    int plies = plies_of(score);
    int moves = score > 0 ? (plies + 1) / 2 : plies / 2;
    if (moves > MAX_WIN_MOVES) return false;
    v = score > 0 ? win_in(moves) : loss_in(moves);
    return true;
}

std::uint8_t code_of_ply(int ply) { return ply % 2 ? win_in((ply + 1) / 2) : loss_in(ply / 2); }

// The value for the mover of a move into a position of that score.
int back(int score) { return score > 0 ? -score + 1 : score < 0 ? -score - 1 : 0; }

class Generation {
  public:
    Generation(const Endgame& eg, int threads, Progress& progress)
        : eg_(eg), n_(eg.positions), threads_(threads), progress_(progress), slices_(eg) {}

    bool load_children(const std::string& dir, std::string& error) { return conversions_.load(eg_, dir, false, error); }
    bool run(std::string& error);
    std::uint8_t* values() { return slices_.in_file_order() ? value_.data() : out_.data(); }
    const Outcome& counted() const { return counted_; }

  private:
    // The bytes of a position of the slice being solved: `k` is side * size + place.
    std::uint8_t& value(std::uint64_t k) { return value_[base_ + k]; }
    int converted_score(const Men& m, const Move& mv, int side) const;
    int pawn_move_score(const Men& m, const Move& mv, int side) const;
    std::uint64_t local(std::uint64_t index) const {
        int s;
        std::uint64_t place;
        slices_.locate(index, s, place);
        return place;
    }
    void set_up(std::uint64_t k, std::vector<std::uint64_t>& later);
    void retreat(std::uint64_t k, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes);
    void lost(std::uint64_t k, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes);
    void keep_for_later(std::vector<std::uint64_t>& later);
    static void raise(std::atomic<int>& most, int plies) {
        int seen = most.load(std::memory_order_relaxed);
        while (plies > seen && !most.compare_exchange_weak(seen, plies)) {}
    }
    bool solve(int s, std::string& error);
    void count_slice();

    const Endgame& eg_;
    std::uint64_t n_;
    int threads_;
    Progress& progress_;
    Slices slices_;
    Conversions conversions_;
    ZeroBytes value_;                // slice by slice (slices.h)
    std::vector<std::uint8_t> out_;  // in file order, when the slices are not
    // The slice being solved: where its values start, its size, its counters and the best
    // capture, promotion or pawn move of each position.
    int current_ = 0;
    std::uint64_t base_ = 0, size_ = 0;
    ZeroBytes counter_, conv_;
    std::atomic<int> overflow_{0};
    std::atomic<int> longest_conversion_{0};      // plies of any win or loss of a move out of the slice
    std::mutex later_lock_;
    std::atomic<int> longest_conversion_win_{0};  // plies, in a file without pawns
    std::vector<std::vector<std::uint32_t>> later_ = std::vector<std::vector<std::uint32_t>>(MAX_PLY + 1);
    Outcome counted_;
};

// Score for the mover of a capture or promotion, from the smaller file.
int Generation::converted_score(const Men& m, const Move& mv, int side) const {
    std::uint32_t encoding;
    return back(score_of(conversions_.value(m, mv, side, encoding)));
}

// Score for the mover of a pawn move inside the file, from the slice it leads into (solved
// before). After a double step that can be answered en passant the position is worth the better
// of its value and the en-passant captures.
int Generation::pawn_move_score(const Men& m, const Move& mv, int side) const {
    Men c = m;
    c.square[mv.man] = mv.to;
    c.rebuild();
    int child = score_of(value_[slices_.at(side ^ 1, index_of(eg_, placement_of_men(c)))]);
    if (mv.double_step)
        en_passant_replies(m, c, mv, side, [&](const Move& ep) { child = std::max(child, converted_score(c, ep, side ^ 1)); });
    return back(child);
}

void Generation::set_up(std::uint64_t k, std::vector<std::uint64_t>& later) {
    const int side = static_cast<int>(k / size_);
    Men m;
    if (!held_men(eg_, slices_.index(current_, k % size_), side, m)) {
        counter_[k] = NOT_HELD;
        return;
    }
    Move moves[MOVES_MAX];
    int inside = 0, converted = 0;
    int n = tally_moves(m, side, !eg_.pawns, inside, moves, converted);
    if (n == 0) {
        if (in_check(m, side)) value(k) = loss_in(0);
        else counter_[k] = STALEMATE;
        return;
    }
    int best = SCORE_NONE;
    for (int c = 0; c < converted; ++c) best = std::max(best, converted_score(m, moves[c], side));
    if (eg_.pawns) {
        n = pawn_pushes(m, side, moves);
        for (int c = 0; c < n; ++c) {
            const Move& mv = moves[c];
            --inside;
            best = std::max(best, pawn_move_score(m, mv, side));
        }
    } else if (self_symmetric(m)) {
        inside /= 2;
    }
    if (inside > MOST_COUNTED || inside < 0) overflow_ = 1;
    counter_[k] = static_cast<std::uint8_t>(inside);
    std::uint8_t conv = CONV_NONE;
    if (best == 0) conv = CONV_DRAW;
    else if (best != SCORE_NONE && !code_of(best, conv)) overflow_ = 1;
    conv_[k] = conv;
    if (conv != CONV_NONE && conv != CONV_DRAW) {
        raise(longest_conversion_, plies_to_mate(conv));
        // Won in that many plies unless a move inside the slice wins sooner.
        if (is_win(conv) && eg_.pawns) later.push_back(static_cast<std::uint64_t>(plies_to_mate(conv)) << 40 | k);
        else if (is_win(conv)) raise(longest_conversion_win_, plies_to_mate(conv));
    }
    std::uint64_t changes = 0;
    if (inside == 0) lost(k, 0, later, changes);
}

void Generation::keep_for_later(std::vector<std::uint64_t>& later) {
    if (later.empty()) return;
    std::lock_guard<std::mutex> hold(later_lock_);
    for (std::uint64_t e : later) later_[e >> 40].push_back(static_cast<std::uint32_t>(e & ((1ull << 40) - 1)));
    later.clear();
}

// A position resolved at `ply - 1`: every position of the slice that moves into it learns of it
// (a pawn move leads out of the slice).
void Generation::retreat(std::uint64_t k, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes) {
    const int side = static_cast<int>(k / size_);
    Placement p;
    placement_at(eg_, slices_.index(current_, k % size_), p);
    Men m = men_of(eg_, p);
    int mover = side ^ 1;
    const std::uint64_t offset = mover * size_;
    std::uint8_t win = code_of_ply(ply);
    // All the positions first, fetched ahead, then their bytes: the look-ups are far apart.
    std::uint64_t found[MOVES_MAX];
    int count = predecessors(eg_, p, m, mover, true, found, [&](std::uint64_t& j) {
        j = offset + local(j);
        __builtin_prefetch(&counter_[j]);
        __builtin_prefetch(&value(j));
    });
    for (int c = 0; c < count; ++c) {
        std::uint64_t j = found[c];
        std::atomic_ref<std::uint8_t> left(counter_[j]);
        if (left.load(std::memory_order_relaxed) >= STALEMATE) continue;
        std::atomic_ref<std::uint8_t> v(value(j));
        if (v.load(std::memory_order_relaxed) != DRAW) continue;
        if (ply % 2) {
            v.store(win, std::memory_order_relaxed);
            ++changes;
        } else {
            std::uint8_t before = left.fetch_sub(1, std::memory_order_relaxed);
            if (before == 0) overflow_ = 1;  // more moves found won than counted: the counts are wrong
            if (before == 1) lost(j, ply, later, changes);
        }
    }
}

// Every move inside the slice is now known to lose: lost in `ply` unless a capture, promotion or
// pawn move holds out longer (then lost when that runs out, kept in `later`) or does not lose.
void Generation::lost(std::uint64_t k, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes) {
    std::uint8_t conv = conv_[k];
    if (conv == CONV_NONE || (conv != CONV_DRAW && is_loss(conv) && plies_to_mate(conv) <= ply)) {
        std::atomic_ref<std::uint8_t>(value(k)).store(code_of_ply(ply), std::memory_order_relaxed);
        ++changes;
    } else if (conv != CONV_DRAW && is_loss(conv)) {
        later.push_back(static_cast<std::uint64_t>(plies_to_mate(conv)) << 40 | k);
    }
}

bool Generation::solve(int s, std::string& error) {
    current_ = s;
    base_ = slices_.slice(s).base;
    size_ = slices_.slice(s).size;
    const std::uint64_t total = 2 * size_;
    counter_.allocate(total);
    conv_.allocate(total);  // CONV_NONE
    longest_conversion_ = 0;
    longest_conversion_win_ = 0;
    progress_.ply = 0;
    progress_.done = 0;
    progress_.slice = total;
    parallel_for(threads_, total, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
        std::vector<std::uint64_t> later;
        for (std::uint64_t k = begin; k < end; ++k) set_up(k, later);
        keep_for_later(later);
    });
    if (overflow_) {
        error = eg_.name + ": a distance or move count does not fit its byte";
        return false;
    }
    std::uint8_t* values = value_.data() + base_;
    std::atomic<std::uint64_t> changed{0};
    std::uint64_t last_change = 0;
    for (int ply = 1; ply <= MAX_PLY; ++ply) {
        progress_.ply = ply;
        progress_.done = 0;
        changed = 0;
        // Back from the positions resolved a ply ago.
        std::uint8_t frontier = code_of_ply(ply - 1);
        parallel_for(threads_, total, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
            std::vector<std::uint64_t> later;
            std::uint64_t changes = 0;
            for_each_byte(values, begin, end, frontier, [&](std::uint64_t k) { retreat(k, ply, later, changes); });
            changed.fetch_add(changes, std::memory_order_relaxed);
            keep_for_later(later);
        });
        // Captures and promotions that win in exactly this many plies, in a file without pawns
        // (one slice: a list of them would take more memory than this pass over the bytes).
        if (ply % 2 && ply <= longest_conversion_win_) {
            std::uint8_t win = code_of_ply(ply);
            std::atomic<std::uint64_t> ignored{0};
            parallel_for(threads_, total, ignored, [&](std::uint64_t begin, std::uint64_t end) {
                std::uint64_t hits = 0;
                const std::uint8_t* c = conv_.data();
                for (std::uint64_t k = begin; k < end; ++k) {
                    bool hit = (c[k] == win) & (values[k] == DRAW);
                    values[k] = hit ? win : values[k];
                    hits += hit;
                }
                changed.fetch_add(hits, std::memory_order_relaxed);
            });
        }
        // In a file with pawns, the captures, promotions and pawn moves that win in exactly this
        // many plies (odd: listed at set-up, as every slice would need a pass each odd round up to
        // its longest pawn-move win); losses held up by a slower one (even).
        for (std::uint32_t k : later_[ply])
            if (values[k] == DRAW) {
                values[k] = code_of_ply(ply);
                ++changed;
            }
        later_[ply].clear();
        if (overflow_) {
            error = eg_.name + ": a distance does not fit its byte";
            return false;
        }
        std::uint64_t now = changed;
        if (now == 0 && last_change == 0 && ply > longest_conversion_ + 2) {
            count_slice();
            progress_.settled += total;
            return true;
        }
        last_change = now;
    }
    error = eg_.name + ": mates longer than " + std::to_string(MAX_WIN_MOVES) + " moves do not fit the byte";
    return false;
}

void Generation::count_slice() {
    const std::uint8_t* values = value_.data() + base_;
    for (std::uint64_t k = 0; k < 2 * size_; ++k) {
        if (counter_[k] == NOT_HELD) continue;
        std::uint8_t v = values[k];
        ++counted_.counts[k < size_ ? 0 : 1][is_win(v) ? 0 : is_loss(v) ? 2 : 1];
        if (v != DRAW) counted_.longest_mate = std::max(counted_.longest_mate, moves_to_mate(v));
    }
}

bool Generation::run(std::string& error) {
    value_.allocate(2 * n_);
    const int last_promoting = slices_.last_promoting();
    for (int s = 0; s < slices_.count(); ++s) {
        if (!solve(s, error)) return false;
        if (s == last_promoting) conversions_.release_promotions();
    }
    counter_.release();
    conv_.release();
    conversions_ = Conversions();
    if (!slices_.in_file_order()) {
        out_ = in_file_order(slices_, value_, n_, threads_, DRAW);
        value_.release();
    }
    return true;
}

}  // namespace

std::string write_made(const std::string& path, const Endgame& eg, const Header& h, std::uint8_t* values,
                       bool packed, int threads) {
    if (packed) return write_packed_in_place(path, eg, h, values, PACKED_BLOCK_BYTES, PACKED_LEVEL, threads);
    return write_table(path, h, values) ? "" : "cannot write " + path;
}

bool generate(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
              std::string& error, bool packed) {
    auto start = std::chrono::steady_clock::now();
    Generation g(eg, threads, progress);
    if (!g.load_children(dir, error) || !g.run(error)) return false;
    out = g.counted();
    Header h = make_header(eg, g.values(), static_cast<std::uint32_t>(out.longest_mate), out.counts);
    error = write_made(dir + "/" + file_name(eg), eg, h, g.values(), packed, threads);
    if (!error.empty()) return false;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

}  // namespace bitbases
