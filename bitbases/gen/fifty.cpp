// Retrograde analysis by ply under the fifty-move rule. A capture, promotion or pawn move resets
// the count, so its value for the mover is the win, draw or loss of the position it leads to,
// under the rule with a fresh count: from the smaller files for a capture or promotion, from this
// file for a pawn move. Pawn moves only go forward, so the positions are solved slice by slice
// (slices.h), the pawns furthest advanced first: a pawn move leads into a slice already finished.
// Within a slice only the other moves are followed: a position wins in N plies when it mates, or
// a capture or pawn move wins, (N = 1) or a move reaches a position lost in N - 1; it loses in N
// when every move reaches a win in at most N - 1, or a capture or pawn move that loses (N = 1).
// Only distances up to the hundred plies count; what is left draws under the rule.
#include "fifty.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "bitbases/table.h"
#include "conversions.h"
#include "men.h"
#include "parallel.h"
#include "slices.h"

namespace bitbases {
namespace {

constexpr std::uint8_t NOT_HELD = 255;  // no position, or the side not to move is in check
constexpr std::uint8_t STALEMATE = 254;
constexpr std::uint8_t MOST_COUNTED = 253;
constexpr std::uint8_t NO_VALUE = 254;  // the working values' mark of a position not held
constexpr int MOVES_MAX = 128;
// The best of a position's captures, promotions and pawn moves, for the mover.
constexpr std::uint8_t ZERO_NONE = 0, ZERO_WIN = 1, ZERO_DRAW = 2, ZERO_LOSS = 3;

// Win (1), draw (0) or loss (-1) under the rule of a value byte of either encoding.
int outcome(std::uint8_t v, std::uint32_t encoding) {
    if (encoding == ENCODING_FIFTY) return fifty_win(v) ? 1 : fifty_loss(v) ? -1 : 0;
    return is_win(v) ? 1 : is_loss(v) ? -1 : 0;
}

class FiftyGeneration {
  public:
    FiftyGeneration(const Endgame& eg, int threads, Progress& progress)
        : eg_(eg), n_(eg.positions), threads_(threads), progress_(progress), slices_(eg) {}

    bool load(const std::string& dir, std::string& error);
    bool run(const std::string& dir, std::string& error);
    std::uint8_t* values() { return out_.data(); }
    const Outcome& outcome_counts() const { return counted_; }

  private:
    // The bytes of a slice's position: `k` is side * size + place.
    std::uint8_t& value(std::uint64_t k) { return value_[base_ + k]; }
    int converted(const Men& m, const Move& mv, int side) const {
        std::uint32_t encoding;
        std::uint8_t v = conversions_.value(m, mv, side, encoding);
        return -outcome(v, encoding);
    }
    int pawn_move(const Men& m, const Move& mv, int side) const;
    std::uint64_t local(std::uint64_t index) const {
        int s;
        std::uint64_t place;
        slices_.locate(index, s, place);
        return place;
    }
    void set_up(int side, std::uint64_t place);
    void retreat(int side, std::uint64_t place, int ply, bool child_lost, std::uint64_t& changes);
    void solve(int s);

    const Endgame& eg_;
    std::uint64_t n_;
    int threads_;
    Progress& progress_;
    Slices slices_;
    Conversions conversions_;
    ZeroBytes value_;                  // slice by slice (slices.h); NO_VALUE where no position
    std::vector<std::uint8_t> out_;    // in file order
    // The slice being solved: where its values start, its size, its counters and zeroing moves.
    int current_ = 0;
    std::uint64_t base_ = 0, size_ = 0;
    ZeroBytes counter_, zero_;
    std::atomic<int> overflow_{0};
    Outcome counted_;
};

bool FiftyGeneration::load(const std::string& dir, std::string& error) {
    return conversions_.load(eg_, dir, true, error);
}

// The outcome for the mover of a pawn move inside the file, from the slice it leads into (solved
// before); after a double step the opponent may take en passant instead.
int FiftyGeneration::pawn_move(const Men& m, const Move& mv, int side) const {
    Men c = m;
    c.square[mv.man] = mv.to;
    c.rebuild();
    int reply = outcome(value_[slices_.at(side ^ 1, index_of(eg_, placement_of_men(c)))], ENCODING_FIFTY);
    if (mv.double_step)
        en_passant_replies(m, c, mv, side, [&](const Move& ep) { reply = std::max(reply, converted(c, ep, side ^ 1)); });
    return -reply;
}

void FiftyGeneration::set_up(int side, std::uint64_t place) {
    const std::uint64_t k = side * size_ + place;
    Men m;
    if (!held_men(eg_, slices_.index(current_, place), side, m)) {
        counter_[k] = NOT_HELD;
        value(k) = NO_VALUE;
        return;
    }
    Move moves[MOVES_MAX];
    int quiet = 0, conversions = 0;
    int n = tally_moves(m, side, !eg_.pawns, quiet, moves, conversions);
    if (n == 0) {
        if (in_check(m, side)) value(k) = fifty_loss_in(0);
        else counter_[k] = STALEMATE;
        return;
    }
    int best = -2;
    for (int c = 0; c < conversions; ++c) best = std::max(best, converted(m, moves[c], side));
    if (eg_.pawns) {
        n = pawn_pushes(m, side, moves);
        for (int c = 0; c < n; ++c) {
            const Move& mv = moves[c];
            --quiet;
            best = std::max(best, pawn_move(m, mv, side));
        }
    } else if (self_symmetric(m)) {
        quiet /= 2;
    }
    if (quiet > MOST_COUNTED || quiet < 0) overflow_ = 1;
    counter_[k] = static_cast<std::uint8_t>(quiet);
    zero_[k] = best == 1 ? ZERO_WIN : best == 0 ? ZERO_DRAW : best == -1 ? ZERO_LOSS : ZERO_NONE;
    if (best == 1) value(k) = fifty_win_in(1);
    else if (quiet == 0 && best == -1) value(k) = fifty_loss_in(1);
}

// A position resolved a ply ago: the positions that reach it by a move other than a capture or
// pawn move (all in this slice) learn of it.
void FiftyGeneration::retreat(int side, std::uint64_t place, int ply, bool child_lost, std::uint64_t& changes) {
    Placement p;
    placement_at(eg_, slices_.index(current_, place), p);
    Men m = men_of(eg_, p);
    int mover = side ^ 1;
    const std::uint64_t offset = mover * size_;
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
        if (child_lost) {
            v.store(fifty_win_in(ply), std::memory_order_relaxed);
            ++changes;
            continue;
        }
        std::uint8_t before = left.fetch_sub(1, std::memory_order_relaxed);
        if (before == 0) overflow_ = 1;  // more moves found won than counted
        std::uint8_t z = zero_[j];
        if (before == 1 && (z == ZERO_NONE || z == ZERO_LOSS)) {
            v.store(fifty_loss_in(ply), std::memory_order_relaxed);
            ++changes;
        }
    }
}

void FiftyGeneration::solve(int s) {
    current_ = s;
    base_ = slices_.slice(s).base;
    size_ = slices_.slice(s).size;
    counter_.allocate(2 * size_);
    zero_.allocate(2 * size_);  // ZERO_NONE
    progress_.ply = 0;
    progress_.done = 0;
    progress_.slice = 2 * size_;
    parallel_for(threads_, 2 * size_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t k = begin; k < end; ++k) set_up(static_cast<int>(k / size_), k % size_);
    });
    std::uint8_t* values = value_.data() + base_;
    // A round reads the values the one before made (the set-up makes some in one ply): from the
    // second on, a round that makes none ends the slice.
    std::atomic<std::uint64_t> changed{0};
    for (int ply = 1; ply <= FIFTY_PLIES && (ply <= 2 || changed > 0); ++ply) {
        progress_.ply = ply;
        progress_.done = 0;
        changed = 0;
        const std::uint8_t frontier[2] = {ply > 1 ? fifty_win_in(ply - 1) : DRAW, fifty_loss_in(ply - 1)};
        parallel_for(threads_, 2 * size_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
            std::uint64_t changes = 0;
            for (int f = 0; f < 2; ++f) {
                if (frontier[f] == DRAW) continue;
                for_each_byte(values, begin, end, frontier[f], [&](std::uint64_t k) {
                    retreat(static_cast<int>(k / size_), k % size_, ply, f == 1, changes);
                });
            }
            changed.fetch_add(changes, std::memory_order_relaxed);
        });
    }
    progress_.settled += 2 * size_;
}

bool FiftyGeneration::run(const std::string& dir, std::string& error) {
    value_.allocate(2 * n_);
    const int last_promoting = slices_.last_promoting();
    for (int s = 0; s < slices_.count(); ++s) {
        solve(s);
        if (overflow_) {
            error = eg_.name + ": a move count does not fit its byte";
            return false;
        }
        if (s == last_promoting) conversions_.release_promotions();
    }
    counter_.release();
    zero_.release();
    conversions_ = Conversions();
    // Under the rule a side can only win what it wins without it; what the rule saves is kept.
    Table own;  // this endgame's distance to mate
    if (!own.load(dir + "/" + file_name(eg_), eg_)) {
        error = eg_.name + ": " + own.error();
        return false;
    }
    std::atomic<std::uint64_t> wrong{0}, ignored{0};
    std::mutex counting;
    parallel_for(threads_, 2 * n_, ignored, [&](std::uint64_t begin, std::uint64_t end) {
        std::uint64_t bad = 0, counts[2][3] = {};
        int longest = 0;
        for (std::uint64_t k = begin; k < end; ++k) {
            const int side = static_cast<int>(k / n_);
            std::uint8_t& v = value_[slices_.at(side, k % n_)];
            if (v == NO_VALUE) continue;
            int without = outcome(own.values()[k], ENCODING_DTM), with = outcome(v, ENCODING_FIFTY);
            if (with != 0 && with != without) ++bad;
            if (with == 0 && without == 1) v = FIFTY_CURSED_WIN;
            if (with == 0 && without == -1) v = FIFTY_BLESSED_LOSS;
            ++counts[side][with == 1 ? 0 : with == 0 ? 1 : 2];
            if (with == 1) longest = std::max(longest, fifty_plies(v));
        }
        wrong += bad;
        std::lock_guard<std::mutex> hold(counting);
        for (int side = 0; side < 2; ++side)
            for (int o = 0; o < 3; ++o) counted_.counts[side][o] += counts[side][o];
        counted_.longest_mate = std::max(counted_.longest_mate, longest);
    });
    if (wrong) {
        error = eg_.name + ": " + std::to_string(wrong) + " positions won or lost under the fifty-move rule but not without it";
        return false;
    }
    own = Table();
    out_ = in_file_order(slices_, value_, n_, threads_, NO_VALUE);
    value_.release();  // a packed write copies the values once more
    return true;
}

}  // namespace

bool generate_fifty(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
                    std::string& error, bool packed) {
    auto start = std::chrono::steady_clock::now();
    FiftyGeneration g(eg, threads, progress);
    if (!g.load(dir, error) || !g.run(dir, error)) return false;
    out = g.outcome_counts();
    Header h = make_header(eg, g.values(), static_cast<std::uint32_t>(out.longest_mate), out.counts,
                           ENCODING_FIFTY);
    error = write_made(dir + "/" + fifty_file_name(eg), eg, h, g.values(), packed, threads);
    if (!error.empty()) return false;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

}  // namespace bitbases
