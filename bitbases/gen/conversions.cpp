/*
 * Reads the tables that an endgame's captures and promotions lead into and looks up the value of
 * the position after such a move. Loading walks the combinations of captured man, promoting pawn
 * and new piece, records a target for each, and works out how much of each table must stay in
 * memory. Only then is each table read, once for all the targets that share it. A lookup plays the
 * move, finds its target by the same three keys, renumbers the men into the table's slots and
 * reads one byte, so loading must have succeeded first.
 */
#include "conversions.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace bitbases {

bool ChildValues::load(const std::string& path, const Endgame& eg, std::uint32_t encoding, int slot, int rank,
                       std::string& error) {
    values_.clear();
    // One object can be loaded twice, so the old buffer is given up before the next one is sized.
    values_.shrink_to_fit();
    slot_ = slot;
    rank_ = rank;
    positions_ = eg.positions;
    stride_ = 1;
    // The last slot varies fastest, so a step of one square in this slot spans the product of the
    // later slots' sizes: 64 when one piece other than a pawn follows.
    if (slot >= 0)
        for (int i = slot + 1; i < eg.pieces; ++i) stride_ *= eg.type[i] == PAWN ? PAWN_SQUARES : 64;
    kept_ = slot < 0 ? positions_ : positions_ / 8;
    values_.resize(2 * kept_);
    // The kept indices of a side come in runs of 8 * stride (the slot's eight squares on the
    // rank), one run in each 64 * stride.
    const std::uint64_t run = 8 * stride_, period = 64 * stride_, first = 8 * static_cast<std::uint64_t>(rank) * stride_;
    const ValueSink sink = [&](std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
        if (slot_ < 0) {
            std::memcpy(values_.data() + offset, data, size);
            return;
        }
        // A chunk may begin or end inside a run and may cross from one side to the other. Each
        // step stops at the nearest of these borders, so no copy spans two runs or two sides.
        for (std::uint64_t at = offset, end = offset + size; at < end;) {
            const std::uint64_t side = at / positions_, i = at % positions_;
            const std::uint64_t side_end = std::min(end, (side + 1) * positions_);
            const std::uint64_t start = i - i % period + first;  // this period's run
            if (i < start) {
                at += std::min(start - i, side_end - at);
            } else if (i < start + run) {
                const std::uint64_t n = std::min(start + run - i, side_end - at);
                // Whole periods shrink to an eighth and the place within the run is added. With
                // stride 1 and rank 7, index 125 has period start 64 and run start 120, so it
                // lands at 64 / 8 + 5 = 13.
                std::memcpy(values_.data() + side * kept_ + (i - i % period) / 8 + (i - start), data + (at - offset), n);
                at += n;
            } else {
                at += std::min(period - i % period, side_end - at);
            }
        }
    };
    const std::string why = read_values(path, eg, encoding, header_, sink);
    if (!why.empty()) {
        values_.clear();
        error = path + ": " + why;
        return false;
    }
    return true;
}

// Repeats the packing done while loading: with stride 1 and rank 7, index 125 is square 61 of its
// period and gives 56 / 8 + 5, which is wrong unless the period start is used, so (125 - 61) / 8 +
// (61 - 56) = 13.
std::uint8_t ChildValues::value(int side, std::uint64_t index) const {
    const auto at = static_cast<std::uint64_t>(side) * kept_;
    if (slot_ < 0) return values_[at + index];
    const std::uint64_t period = 64 * stride_, i = index % period;
    const std::uint64_t square = i / stride_;
    if (static_cast<int>(square / 8) != rank_) std::abort();  // a position no promotion reaches
    return values_[at + (index - i) / 8 + (square - 8 * static_cast<std::uint64_t>(rank_)) * stride_ + i % stride_];
}

bool Conversions::load(const Endgame& eg, const std::string& dir, bool fifty, std::string& error) {
    // Men 0 and 1 are the kings. Only types and colours are filled in, as no square matters here.
    Men probe;
    probe.n = 2 + eg.pieces;
    for (int i = 0; i < eg.pieces; ++i) {
        probe.type[2 + i] = eg.type[i];
        probe.colour[2 + i] = eg.colour[i];
    }
    // What each file is needed for: the slot and rank of a promotion's new piece, or every
    // position (-1) when anything else leads there too or promotions reach it differently.
    struct Need {
        int slot = -2, rank = 0;
    };
    std::map<std::string, Need> need;
    std::map<std::string, const Endgame*> endgame;
    for (int captured = -1; captured < probe.n; ++captured) {
        if (captured == 0 || captured == 1) continue;
        for (int promoted = -1; promoted < probe.n; ++promoted) {
            if (promoted != -1 && (promoted < 2 || promoted == captured || probe.type[promoted] != PAWN)) continue;
            if (captured == -1 && promoted == -1) continue;
            for (int type = promoted == -1 ? -1 : QUEEN; type <= (promoted == -1 ? -1 : KNIGHT); ++type) {
                int colour[MAX_PIECES], kinds[MAX_PIECES], count = 0, promoted_at = -1;
                for (int i = 2; i < probe.n; ++i) {
                    if (i == captured) continue;
                    if (i == promoted) promoted_at = count;
                    colour[count] = probe.colour[i];
                    kinds[count++] = i == promoted ? type : probe.type[i];
                }
                // Must match the formula in target(): capturing man 3 while man 2 promotes gives 4
                // * 24 + 3 * 4 plus the type.
                Target& t = targets_[(captured + 1) * 24 + (promoted + 1) * 4 + (type < 0 ? 0 : type)];
                t.ready = true;
                // The last piece was captured; eg stays null, which value() answers as a draw.
                if (count == 0) continue;
                int slot_of[MAX_PIECES];
                if (!resolve_men(count, colour, kinds, t.eg, t.flip, slot_of)) {
                    error = "no endgame for a conversion of " + eg.name;
                    return false;
                }
                for (int k = 0; k < count; ++k) t.slot_of[k] = slot_of[k];
                Need wanted;
                if (captured == -1 && t.eg->pawns) {
                    wanted.slot = slot_of[promoted_at];
                    // A flipped target mirrors the ranks: a black promotion there gives 0 ^ 7 = 7,
                    // the same as an unflipped white one, so both can share one eighth.
                    wanted.rank = (probe.colour[promoted] == WHITE ? 7 : 0) ^ (t.flip ? 7 : 0);
                } else {
                    wanted.slot = -1;
                }
                Need& n = need[t.eg->name];
                // Slot -2 means nothing has asked for this file yet. Once two needs differ the
                // slot becomes -1 and stays so.
                if (n.slot == -2) n = wanted;
                else if (n.slot != wanted.slot || n.rank != wanted.rank) n.slot = -1;
                endgame[t.eg->name] = t.eg;
            }
        }
    }
    for (const auto& [name, n] : need) {
        const Endgame& child = *endgame[name];
        auto table = std::make_unique<ChildValues>();
        if (!table->load(dir + "/" + file_name(child), child, ENCODING_DTM, n.slot, n.rank, error)) {
            error = eg.name + " needs " + file_name(child) + ": " + error;
            return false;
        }
        // The distance-to-mate file comes first because its header decides whether the fifty-move
        // file replaces it in the same object. A replaced file does not count towards
        // longest_mate_.
        if (fifty && static_cast<int>(table->header().longest_mate) > FIFTY_NEEDED_MOVES) {
            if (!table->load(dir + "/" + fifty_file_name(child), child, ENCODING_FIFTY, n.slot, n.rank, error)) {
                error = eg.name + " needs " + fifty_file_name(child) + ": " + error;
                return false;
            }
        } else {
            longest_mate_ = std::max<int>(longest_mate_, table->header().longest_mate);
        }
        tables_[name] = std::move(table);
    }
    // Pointers are set only once every table is in place; tables_ keeps ownership.
    for (Target& t : targets_)
        if (t.eg != nullptr) t.table = tables_[t.eg->name].get();
    return true;
}

// The first entry of each captured group is the one without a promotion, so a table reached by a
// plain capture stays even if promotions use it too. The other targets keep their old pointers and
// must not be looked up again.
void Conversions::release_promotions() {
    std::set<const ChildValues*> kept;
    for (int captured = -1; captured < MAX_MEN; ++captured) kept.insert(targets_[(captured + 1) * 24].table);
    for (auto& [name, table] : tables_)
        if (table && !kept.count(table.get())) table.reset();
}

std::uint8_t Conversions::value(const Men& m, const Move& mv, int side, std::uint32_t& encoding) const {
    int map[MAX_MEN];
    Men c = after(m, mv, map);
    int promoted_man = mv.promotion != NO_MAN ? mv.man : -1;
    const Target& t = target(mv.captured, promoted_man, mv.promotion);
    encoding = ENCODING_DTM;
    if (t.eg == nullptr) return DRAW;
    Placement p;
    // A flip swaps the colours and mirrors the ranks: square 4 becomes 4 ^ 56 = 60.
    p.king[0] = t.flip ? c.square[1] ^ 56 : c.square[0];
    p.king[1] = t.flip ? c.square[0] ^ 56 : c.square[1];
    // slot_of leaves out the kings, hence k - 2, and relies on the remaining men keeping the order
    // used in load().
    for (int k = 2; k < c.n; ++k) p.square[t.slot_of[k - 2]] = t.flip ? c.square[k] ^ 56 : c.square[k];
    encoding = t.table->header().encoding;
    // The opponent moves next, side ^ 1; a flip swaps the colours once more, which gives side
    // again.
    return t.table->value(t.flip ? side : side ^ 1, index_of(*t.eg, p));
}

}  // namespace bitbases
