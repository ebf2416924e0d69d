// The retrograde loop. Distances are resolved in plies, one ply a round: a position lost in
// N plies makes every position that can move into it won in N + 1 (found by moving backward);
// a position becomes lost once every move leads to a position won for the opponent (a counter
// of its moves inside the file, counted down as they are found won) and its captures and
// promotions, whose values the smaller files give, lose no slower. Whatever is left is drawn.
// Positions where a double step can be answered en passant are worked out forward each round.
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

namespace bitbases {
namespace {

// Counter byte values beyond any move count.
constexpr std::uint8_t NOT_HELD = 255;    // no position, or the side not to move is in check
constexpr std::uint8_t EN_PASSANT = 254;  // worked out forward each round
constexpr std::uint8_t STALEMATE = 253;
constexpr std::uint8_t MOST_COUNTED = 252;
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
        : eg_(eg), n_(eg.positions), threads_(threads), progress_(progress) {}

    bool load_children(const std::string& dir, std::string& error);
    bool run(std::string& error);
    const std::vector<std::uint8_t>& values() const { return value_; }
    void count(Outcome& out) const;

  private:
    std::uint8_t& value(int side, std::uint64_t i) { return value_[side * n_ + i]; }
    std::uint8_t& counter(int side, std::uint64_t i) { return counter_[side * n_ + i]; }
    int converted_score(const Men& m, const Move& mv, int side) const;
    std::uint64_t index(const Men& m) const { return index_of(eg_, placement_of_men(m)); }
    bool en_passant_reply(const Men& m, int side) const;
    void set_up(int side, std::uint64_t i, std::vector<std::uint64_t>& later);
    void retreat(int side, std::uint64_t i, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes);
    void lost(int side, std::uint64_t i, int ply, std::vector<std::uint64_t>& later, std::uint64_t& changes);
    void keep_for_later(std::vector<std::uint64_t>& later);
    bool forward(int side, std::uint64_t i, int ply);
    int known_score(int side, std::uint64_t i, int ply);

    const Endgame& eg_;
    std::uint64_t n_;
    int threads_;
    Progress& progress_;
    std::vector<std::uint8_t> value_, counter_, conv_;
    Conversions conversions_;
    std::vector<std::pair<int, std::uint64_t>> forward_;  // positions worked out forward
    std::atomic<std::uint64_t> changed_{0};
    std::atomic<int> overflow_{0};
    std::atomic<int> longest_conversion_win_{0};  // plies
    std::mutex later_lock_;
    std::vector<std::vector<std::uint64_t>> later_ = std::vector<std::vector<std::uint64_t>>(MAX_PLY + 1);
    int longest_conversion_ = 0;  // plies
};

bool Generation::load_children(const std::string& dir, std::string& error) {
    if (!conversions_.load(eg_, dir, false, error)) return false;
    longest_conversion_ = 2 * conversions_.longest_mate() + 2;
    return true;
}

// Score for the mover of a capture or promotion, from the smaller file.
int Generation::converted_score(const Men& m, const Move& mv, int side) const {
    std::uint32_t encoding;
    return back(score_of(conversions_.value(m, mv, side, encoding)));
}

// Whether a double step of `side` could be answered en passant (a pawn beside its target).
bool Generation::en_passant_reply(const Men& m, int side) const {
    int start = side == WHITE ? 1 : 6;
    int landing = side == WHITE ? 3 : 4;
    for (int i = 2; i < m.n; ++i) {
        if (m.type[i] != PAWN || m.colour[i] != side || rank_of(m.square[i]) != start) continue;
        int f = file_of(m.square[i]);
        for (int j = 2; j < m.n; ++j)
            if (m.type[j] == PAWN && m.colour[j] != side && rank_of(m.square[j]) == landing &&
                std::abs(file_of(m.square[j]) - f) == 1)
                return true;
    }
    return false;
}

void Generation::set_up(int side, std::uint64_t i, std::vector<std::uint64_t>& later) {
    Men m;
    if (!held_men(eg_, i, side, m)) {
        counter(side, i) = NOT_HELD;
        return;
    }
    if (eg_.pawns && en_passant_reply(m, side)) {
        counter(side, i) = EN_PASSANT;
        return;
    }
    Move moves[MOVES_MAX];
    int inside = 0, converted = 0;
    int n = tally_moves(m, side, !eg_.pawns, inside, moves, converted);
    if (n == 0) {
        if (in_check(m, side)) value(side, i) = loss_in(0);
        else counter(side, i) = STALEMATE;
        return;
    }
    int best = SCORE_NONE;
    for (int k = 0; k < converted; ++k) best = std::max(best, converted_score(m, moves[k], side));
    if (!eg_.pawns && self_symmetric(m)) inside /= 2;
    if (inside > MOST_COUNTED) overflow_ = 1;
    counter(side, i) = static_cast<std::uint8_t>(inside);
    std::uint8_t conv = CONV_NONE;
    if (best == 0) conv = CONV_DRAW;
    else if (best != SCORE_NONE && !code_of(best, conv)) overflow_ = 1;
    conv_[side * n_ + i] = conv;
    if (is_win(conv)) {
        int plies = plies_to_mate(conv);
        int seen = longest_conversion_win_.load(std::memory_order_relaxed);
        while (plies > seen && !longest_conversion_win_.compare_exchange_weak(seen, plies)) {}
    }
    std::uint64_t changes = 0;
    if (inside == 0) lost(side, i, 0, later, changes);
}

void Generation::keep_for_later(std::vector<std::uint64_t>& later) {
    if (later.empty()) return;
    std::lock_guard<std::mutex> hold(later_lock_);
    for (std::uint64_t e : later) later_[e >> 40].push_back(e & ((1ull << 40) - 1));
    later.clear();
}

// A position resolved at `ply - 1`: every position that moves into it learns of it.
void Generation::retreat(int side, std::uint64_t i, int ply, std::vector<std::uint64_t>& later,
                         std::uint64_t& changes) {
    Placement p;
    placement_at(eg_, i, p);
    Men m = men_of(eg_, p);
    int mover = side ^ 1;
    std::uint8_t win = code_of_ply(ply);
    // All the positions first, fetched ahead, then their bytes: the look-ups are far apart.
    std::uint64_t found[MOVES_MAX];
    int count = predecessors(eg_, p, m, mover, false, found, [&](std::uint64_t j) {
        __builtin_prefetch(&counter(mover, j));
        __builtin_prefetch(&value(mover, j));
    });
    for (int k = 0; k < count; ++k) {
        std::uint64_t j = found[k];
        std::atomic_ref<std::uint8_t> c(counter(mover, j));
        if (c.load(std::memory_order_relaxed) >= STALEMATE) continue;
        std::atomic_ref<std::uint8_t> v(value(mover, j));
        if (v.load(std::memory_order_relaxed) != DRAW) continue;
        if (ply % 2) {
            v.store(win, std::memory_order_relaxed);
            ++changes;
        } else {
            std::uint8_t before = c.fetch_sub(1, std::memory_order_relaxed);
            if (before == 0) overflow_ = 1;  // more moves found won than counted: the counts are wrong
            if (before == 1) lost(mover, j, ply, later, changes);
        }
    }
}

// Every move inside the file is now known to lose: lost in `ply` unless a capture or promotion
// holds out longer (then lost when that runs out, kept in `later`) or does not lose.
void Generation::lost(int side, std::uint64_t i, int ply, std::vector<std::uint64_t>& later,
                      std::uint64_t& changes) {
    std::uint8_t conv = conv_[side * n_ + i];
    if (conv == CONV_NONE || (conv != CONV_DRAW && is_loss(conv) && plies_to_mate(conv) <= ply)) {
        std::atomic_ref<std::uint8_t>(value(side, i)).store(code_of_ply(ply), std::memory_order_relaxed);
        ++changes;
    } else if (conv != CONV_DRAW && is_loss(conv)) {
        later.push_back(static_cast<std::uint64_t>(plies_to_mate(conv)) << 40 | (side * n_ + i));
    }
}

// Score of a position in this file if it is known by round `ply` (resolved before it, or a
// stalemate), else SCORE_NONE.
int Generation::known_score(int side, std::uint64_t i, int ply) {
    std::atomic_ref<std::uint8_t> v(value(side, i));
    std::uint8_t code = v.load(std::memory_order_relaxed);
    if (code != DRAW) return plies_to_mate(code) <= ply - 1 ? score_of(code) : SCORE_NONE;
    return counter(side, i) == STALEMATE ? 0 : SCORE_NONE;
}

// A position worked out from its moves: a win as soon as a move reaches a known loss, a loss
// once every move is known to lose. A double step that can be answered en passant leads to a
// position worth the better of the file's value and the en-passant captures.
bool Generation::forward(int side, std::uint64_t i, int ply) {
    Placement p;
    placement_at(eg_, i, p);
    Men m = men_of(eg_, p);
    Move moves[MOVES_MAX];
    int n = legal_moves(m, side, moves);
    // A score counts once its distance is within what earlier rounds settled.
    auto usable = [](int score, int limit) { return score == 0 || (score != SCORE_NONE && plies_of(score) <= limit); };
    int best = SCORE_NONE;
    bool all_known = true;
    for (int k = 0; k < n; ++k) {
        const Move& mv = moves[k];
        int score = SCORE_NONE;  // of the move, for the mover
        if (mv.captured != NO_MAN || mv.promotion != NO_MAN) {
            score = converted_score(m, mv, side);
            if (!usable(score, ply)) score = SCORE_NONE;
        } else {
            Men c = m;
            c.square[mv.man] = mv.to;
            c.rebuild();
            int child = known_score(side ^ 1, index(c), ply);  // for the opponent
            if (mv.double_step) {
                int passed = (m.square[mv.man] + mv.to) / 2;
                int best_capture = SCORE_NONE;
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
                    best_capture = std::max(best_capture, converted_score(c, ep, side ^ 1));
                }
                if (best_capture != SCORE_NONE) {
                    if (child != SCORE_NONE) child = std::max(child, best_capture);
                    else if (best_capture > 0) child = best_capture;
                    if (!usable(child, ply - 1)) child = SCORE_NONE;
                }
            }
            if (child != SCORE_NONE) score = back(child);
        }
        if (score == SCORE_NONE) {
            all_known = false;
            continue;
        }
        best = std::max(best, score);
    }
    std::uint8_t code;
    if (best != SCORE_NONE && (best > 0 || (all_known && best < 0))) {
        if (!code_of(best, code)) {
            overflow_ = 1;
            return false;
        }
        std::atomic_ref<std::uint8_t>(value(side, i)).store(code, std::memory_order_relaxed);
        return true;
    }
    return false;
}

bool Generation::run(std::string& error) {
    value_.assign(2 * n_, DRAW);
    counter_.assign(2 * n_, 0);
    conv_.assign(2 * n_, CONV_NONE);
    progress_.ply = 0;
    progress_.done = 0;
    parallel_for(threads_, 2 * n_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
        std::vector<std::uint64_t> later;
        for (std::uint64_t k = begin; k < end; ++k) set_up(static_cast<int>(k / n_), k % n_, later);
        keep_for_later(later);
    });
    if (overflow_) {
        error = eg_.name + ": a distance or move count does not fit its byte";
        return false;
    }
    for (std::uint64_t k = 0; k < 2 * n_; ++k)
        if (counter_[k] == EN_PASSANT) forward_.emplace_back(static_cast<int>(k / n_), k % n_);

    std::uint64_t last_change = 0;
    for (int ply = 1; ply <= MAX_PLY; ++ply) {
        progress_.ply = ply;
        progress_.done = 0;
        changed_ = 0;
        // Back from the positions resolved a ply ago.
        std::uint8_t frontier = code_of_ply(ply - 1);
        parallel_for(threads_, 2 * n_, progress_.done, [&](std::uint64_t begin, std::uint64_t end) {
            std::vector<std::uint64_t> later;
            std::uint64_t changes = 0;
            for_each_byte(value_.data(), begin, end, frontier, [&](std::uint64_t k) {
                retreat(static_cast<int>(k / n_), k % n_, ply, later, changes);
            });
            changed_.fetch_add(changes, std::memory_order_relaxed);
            keep_for_later(later);
        });
        // Captures and promotions that win in exactly this many plies.
        if (ply % 2 && ply <= longest_conversion_win_) {
            std::uint8_t win = code_of_ply(ply);
            std::atomic<std::uint64_t> ignored{0};
            parallel_for(threads_, 2 * n_, ignored, [&](std::uint64_t begin, std::uint64_t end) {
                std::uint64_t hits = 0;
                std::uint8_t* v = value_.data();
                const std::uint8_t* c = conv_.data();
                for (std::uint64_t k = begin; k < end; ++k) {
                    bool hit = (c[k] == win) & (v[k] == DRAW);
                    v[k] = hit ? win : v[k];
                    hits += hit;
                }
                changed_.fetch_add(hits, std::memory_order_relaxed);
            });
        }
        // Losses held up by a slower capture or promotion.
        for (std::uint64_t k : later_[ply])
            if (value_[k] == DRAW) {
                value_[k] = code_of_ply(ply);
                ++changed_;
            }
        later_[ply].clear();
        // Positions with an en-passant answer to a double step, from their moves; what one of
        // them learns this round does not count for another until the next (see forward).
        std::atomic<std::uint64_t> ignored{0};
        parallel_for(threads_, forward_.size(), ignored, [&](std::uint64_t begin, std::uint64_t end) {
            std::uint64_t changes = 0;
            for (std::uint64_t k = begin; k < end; ++k) {
                auto [side, i] = forward_[k];
                if (std::atomic_ref<std::uint8_t>(value(side, i)).load(std::memory_order_relaxed) == DRAW &&
                    forward(side, i, ply))
                    ++changes;
            }
            changed_.fetch_add(changes, std::memory_order_relaxed);
        });
        if (overflow_) {
            error = eg_.name + ": a distance does not fit its byte";
            return false;
        }
        std::uint64_t now = changed_;
        if (now == 0 && last_change == 0 && ply > longest_conversion_ + 2) return true;
        last_change = now;
    }
    error = eg_.name + ": mates longer than " + std::to_string(MAX_WIN_MOVES) + " moves do not fit the byte";
    return false;
}

void Generation::count(Outcome& out) const {
    out.longest_mate = 0;
    for (int side = 0; side < 2; ++side)
        for (std::uint64_t i = 0; i < n_; ++i) {
            std::uint8_t c = counter_[side * n_ + i], v = value_[side * n_ + i];
            if (c == NOT_HELD) continue;
            ++out.counts[side][is_win(v) ? 0 : is_loss(v) ? 2 : 1];
            if (v != DRAW) out.longest_mate = std::max(out.longest_mate, moves_to_mate(v));
        }
}

}  // namespace

std::string write_made(const std::string& path, const Endgame& eg, const Header& h, const std::uint8_t* values,
                       bool packed) {
    if (packed) return write_packed(path, eg, h, values);
    return write_table(path, h, values) ? "" : "cannot write " + path;
}

bool generate(const Endgame& eg, const std::string& dir, int threads, Progress& progress, Outcome& out,
              std::string& error, bool packed) {
    auto start = std::chrono::steady_clock::now();
    Generation g(eg, threads, progress);
    if (!g.load_children(dir, error) || !g.run(error)) return false;
    out = Outcome{};
    g.count(out);
    Header h = make_header(eg, g.values().data(), static_cast<std::uint32_t>(out.longest_mate), out.counts);
    error = write_made(dir + "/" + file_name(eg), eg, h, g.values().data(), packed);
    if (!error.empty()) return false;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

}  // namespace bitbases
