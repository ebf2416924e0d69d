#include "conversions.h"

#include <set>

namespace bitbases {

bool Conversions::load(const Endgame& eg, const std::string& dir, bool fifty, std::string& error) {
    Men probe;
    probe.n = 2 + eg.pieces;
    for (int i = 0; i < eg.pieces; ++i) {
        probe.type[2 + i] = eg.type[i];
        probe.colour[2 + i] = eg.colour[i];
    }
    for (int captured = -1; captured < probe.n; ++captured) {
        if (captured == 0 || captured == 1) continue;
        for (int promoted = -1; promoted < probe.n; ++promoted) {
            if (promoted != -1 && (promoted < 2 || promoted == captured || probe.type[promoted] != PAWN)) continue;
            if (captured == -1 && promoted == -1) continue;
            for (int type = promoted == -1 ? -1 : QUEEN; type <= (promoted == -1 ? -1 : KNIGHT); ++type) {
                int colour[MAX_PIECES], kinds[MAX_PIECES], count = 0;
                for (int i = 2; i < probe.n; ++i) {
                    if (i == captured) continue;
                    colour[count] = probe.colour[i];
                    kinds[count++] = i == promoted ? type : probe.type[i];
                }
                Target& t = targets_[(captured + 1) * 24 + (promoted + 1) * 4 + (type < 0 ? 0 : type)];
                t.ready = true;
                if (count == 0) continue;
                int slot_of[MAX_PIECES];
                if (!resolve_men(count, colour, kinds, t.eg, t.flip, slot_of)) {
                    error = "no endgame for a conversion of " + eg.name;
                    return false;
                }
                for (int k = 0; k < count; ++k) t.slot_of[k] = slot_of[k];
                auto& table = tables_[t.eg->name];
                if (!table) {
                    table = std::make_unique<Table>();
                    if (!table->load(dir + "/" + file_name(*t.eg), *t.eg)) {
                        error = eg.name + " needs " + file_name(*t.eg) + ": " + table->error();
                        return false;
                    }
                    if (fifty && static_cast<int>(table->header().longest_mate) > FIFTY_NEEDED_MOVES) {
                        if (!table->load(dir + "/" + fifty_file_name(*t.eg), *t.eg, ENCODING_FIFTY)) {
                            error = eg.name + " needs " + fifty_file_name(*t.eg) + ": " + table->error();
                            return false;
                        }
                    } else {
                        longest_mate_ = std::max<int>(longest_mate_, table->header().longest_mate);
                    }
                }
                t.table = table.get();
            }
        }
    }
    return true;
}

void Conversions::release_promotions() {
    std::set<const Table*> kept;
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
    p.king[0] = t.flip ? c.square[1] ^ 56 : c.square[0];
    p.king[1] = t.flip ? c.square[0] ^ 56 : c.square[1];
    for (int k = 2; k < c.n; ++k) p.square[t.slot_of[k - 2]] = t.flip ? c.square[k] ^ 56 : c.square[k];
    encoding = t.table->header().encoding;
    return t.table->value(t.flip ? side : side ^ 1, index_of(*t.eg, p));
}

}  // namespace bitbases
