// Retrograde analysis by ply under the fifty-move rule. A capture, promotion or pawn move resets
// the count, so its value for the mover is the win, draw or loss of the position it leads to,
// under the rule with a fresh count: from the smaller files for a capture or promotion, from this
// file for a pawn move. Pawn moves only go forward: pass k has every position right whose pawns
// have fewer than k pawn moves left inside the file, so 5 passes a pawn and one more settle it.
// Within a pass only the other moves are followed: a position wins in N plies when it mates, or
// a capture or pawn move wins, (N = 1) or a move reaches a position lost in N - 1; it loses in N
// when every move reaches a win in at most N - 1, or a capture or pawn move that loses (N = 1).
// Only distances up to the hundred plies count; what is left draws under the rule.
#include "fifty.h"

#include <chrono>
#include <cstring>

#include "bitbases/table.h"
#include "conversions.h"
#include "men.h"
#include "parallel.h"

namespace bitbases {
namespace {

constexpr std::uint8_t NOT_HELD = 255;  // no position, or the side not to move is in check
constexpr std::uint8_t STALEMATE = 254;
constexpr std::uint8_t MOST_COUNTED = 253;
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
        : eg_(eg), n_(eg.positions), threads_(threads), progress_(progress) {}

    bool load(const std::string& dir, std::string& error);
    bool run(std::string& error);
    const std::vector<std::uint8_t>& values() const { return value_; }
    void count(Outcome& out) const;

  private:
    std::uint8_t& value(int side, std::uint64_t i) { return value_[side * n_ + i]; }
    std::uint8_t& counter(int side, std::uint64_t i) { return counter_[side * n_ + i]; }
    int converted(const Men& m, const Move& mv, int side) const {
        std::uint32_t encoding;
        std::uint8_t v = conversions_.value(m, mv, side, encoding);
        return -outcome(v, encoding);
    }
    int pawn_move(const Men& m, const Move& mv, int side) const;
    void set_up(int side, std::uint64_t i);
    void retreat(int side, std::uint64_t i, int ply, bool child_lost);
    void pass(int number);

    const Endgame& eg_;
    std::uint64_t n_;
    int threads_;
    Progress& progress_;
    Conversions conversions_;
    Table own_;                                // this endgame's distance to mate
    std::vector<std::uint8_t> value_, counter_, zero_;
    std::vector<std::int8_t> before_;          // the outcome of every position in the pass before
    std::atomic<int> overflow_{0};
};

bool FiftyGeneration::load(const std::string& dir, std::string& error) {
    if (!own_.load(dir + "/" + file_name(eg_), eg_)) {
        error = eg_.name + ": " + own_.error();
        return false;
    }
    return conversions_.load(eg_, dir, true, error);
}

// The outcome for the mover of a pawn move inside the file, as the pass before found it; after a
// double step the opponent may take en passant instead.
int FiftyGeneration::pawn_move(const Men& m, const Move& mv, int side) const {
    Men c = m;
    c.square[mv.man] = mv.to;
    c.rebuild();
    int reply = before_[(side ^ 1) * n_ + index_of(eg_, placement_of_men(c))];
    if (mv.double_step) {
        int passed = (m.square[mv.man] + mv.to) / 2;
        for (int j = 2; j < c.n; ++j) {
            if (c.type[j] != PAWN || c.colour[j] == side || rank_of(c.square[j]) != rank_of(mv.to) ||
                std::abs(file_of(c.square[j]) - file_of(mv.to)) != 1)
                continue;
            Men e = c;
            e.square[j] = passed;
            e.rebuild();
            e.occupied &= ~(1ull << e.square[mv.man]);
            if (attacked(e, e.square[side ^ 1], side, mv.man)) continue;
            Move ep{j, passed, mv.man};
            reply = std::max(reply, converted(c, ep, side ^ 1));
        }
    }
    return -reply;
}

void FiftyGeneration::set_up(int side, std::uint64_t i) {
    Men m;
    if (!held_men(eg_, i, side, m)) {
        counter(side, i) = NOT_HELD;
        return;
    }
    Move moves[MOVES_MAX];
    int quiet = 0, conversions = 0;
    int n = tally_moves(m, side, !eg_.pawns, quiet, moves, conversions);
    if (n == 0) {
        if (in_check(m, side)) value(side, i) = fifty_loss_in(0);
        else counter(side, i) = STALEMATE;
        return;
    }
    int best = -2;
    for (int k = 0; k < conversions; ++k) best = std::max(best, converted(m, moves[k], side));
    if (eg_.pawns) {
        n = legal_moves(m, side, moves);
        for (int k = 0; k < n; ++k) {
            const Move& mv = moves[k];
            if (m.type[mv.man] != PAWN || mv.captured != NO_MAN || mv.promotion != NO_MAN) continue;
            --quiet;
            best = std::max(best, pawn_move(m, mv, side));
        }
    } else if (self_symmetric(m)) {
        quiet /= 2;
    }
    if (quiet > MOST_COUNTED || quiet < 0) overflow_ = 1;
    counter(side, i) = static_cast<std::uint8_t>(quiet);
    zero_[side * n_ + i] = best == 1 ? ZERO_WIN : best == 0 ? ZERO_DRAW : best == -1 ? ZERO_LOSS : ZERO_NONE;
    if (best == 1) value(side, i) = fifty_win_in(1);
    else if (quiet == 0 && best == -1) value(side, i) = fifty_loss_in(1);
}

// A position resolved a ply ago: the positions that reach it by a move other than a capture or
// pawn move learn of it.
void FiftyGeneration::retreat(int side, std::uint64_t i, int ply, bool child_lost) {
    Placement p;
    placement_at(eg_, i, p);
    Men m = men_of(eg_, p);
    int mover = side ^ 1;
    std::uint64_t found[MOVES_MAX];
    int count = predecessors(eg_, p, m, mover, true, found, [&](std::uint64_t j) {
        __builtin_prefetch(&counter(mover, j));
        __builtin_prefetch(&value(mover, j));
    });
    for (int k = 0; k < count; ++k) {
        std::uint64_t j = found[k];
        std::atomic_ref<std::uint8_t> c(counter(mover, j));
        if (c.load(std::memory_order_relaxed) >= STALEMATE) continue;
        std::atomic_ref<std::uint8_t> v(value(mover, j));
        if (v.load(std::memory_order_relaxed) != DRAW) continue;
        if (child_lost) {
            v.store(fifty_win_in(ply), std::memory_order_relaxed);
            continue;
        }
        std::uint8_t before = c.fetch_sub(1, std::memory_order_relaxed);
        if (before == 0) overflow_ = 1;  // more moves found won than counted
        std::uint8_t z = zero_[mover * n_ + j];
        if (before == 1 && (z == ZERO_NONE || z == ZERO_LOSS)) v.store(fifty_loss_in(ply), std::memory_order_relaxed);
    }
}

void FiftyGeneration::pass(int number) {
    value_.assign(2 * n_, DRAW);
    counter_.assign(2 * n_, 0);
    zero_.assign(2 * n_, ZERO_NONE);
    progress_.ply = 0;
    progress_.done = 0;
    parallel_for(threads_, 2 * n_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t k = begin; k < end; ++k) set_up(static_cast<int>(k / n_), k % n_);
    });
    for (int ply = 1; ply <= FIFTY_PLIES; ++ply) {
        progress_.ply = ply + (number - 1) * FIFTY_PLIES;
        progress_.done = 0;
        const std::uint8_t frontier[2] = {ply > 1 ? fifty_win_in(ply - 1) : DRAW, fifty_loss_in(ply - 1)};
        parallel_for(threads_, 2 * n_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
            for (int f = 0; f < 2; ++f) {
                if (frontier[f] == DRAW) continue;
                for_each_byte(value_.data(), begin, end, frontier[f],
                              [&](std::uint64_t k) { retreat(static_cast<int>(k / n_), k % n_, ply, f == 1); });
            }
        });
    }
}

bool FiftyGeneration::run(std::string& error) {
    // Only pawn moves read the pass before.
    if (eg_.pawns) before_.assign(2 * n_, 0);
    const int passes = 5 * eg_.pawn_count() + 1;
    for (int number = 1; number <= passes; ++number) {
        pass(number);
        if (overflow_) {
            error = eg_.name + ": a move count does not fit its byte";
            return false;
        }
        if (number < passes)
            for (std::uint64_t k = 0; k < 2 * n_; ++k) before_[k] = static_cast<std::int8_t>(outcome(value_[k], ENCODING_FIFTY));
    }
    // Under the rule a side can only win what it wins without it; what the rule saves is kept.
    std::uint64_t wrong = 0;
    for (std::uint64_t k = 0; k < 2 * n_; ++k) {
        if (counter_[k] == NOT_HELD) continue;
        int without = outcome(own_.values()[k], ENCODING_DTM), with = outcome(value_[k], ENCODING_FIFTY);
        if (with != 0 && with != without) ++wrong;
        if (with == 0 && without == 1) value_[k] = FIFTY_CURSED_WIN;
        if (with == 0 && without == -1) value_[k] = FIFTY_BLESSED_LOSS;
    }
    if (wrong) {
        error = eg_.name + ": " + std::to_string(wrong) + " positions won or lost under the fifty-move rule but not without it";
        return false;
    }
    return true;
}

void FiftyGeneration::count(Outcome& out) const {
    out.longest_mate = 0;
    for (int side = 0; side < 2; ++side)
        for (std::uint64_t i = 0; i < n_; ++i) {
            std::uint8_t c = counter_[side * n_ + i], v = value_[side * n_ + i];
            if (c == NOT_HELD) continue;
            int o = outcome(v, ENCODING_FIFTY);
            ++out.counts[side][o == 1 ? 0 : o == 0 ? 1 : 2];
            if (o == 1) out.longest_mate = std::max(out.longest_mate, fifty_plies(v));
        }
}

}  // namespace

bool generate_fifty(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
                    std::string& error, bool packed) {
    auto start = std::chrono::steady_clock::now();
    FiftyGeneration g(eg, threads, progress);
    if (!g.load(dir, error) || !g.run(error)) return false;
    out = Outcome{};
    g.count(out);
    Header h = make_header(eg, g.values().data(), static_cast<std::uint32_t>(out.longest_mate), out.counts,
                           ENCODING_FIFTY);
    error = write_made(dir + "/" + fifty_file_name(eg), eg, h, g.values().data(), packed);
    if (!error.empty()) return false;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

}  // namespace bitbases
