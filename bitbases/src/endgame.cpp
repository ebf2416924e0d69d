// Endgame catalogue and index map. Pawnless files use the eight board symmetries (White king in
// the triangle a1-d1-d4; with it on the diagonal, the Black king and then the first piece off
// the diagonal on or below it); files with pawns use the file mirror (White king on files a-d).
// Pieces of one kind keep their slots: the two orders of a pair are two entries of equal value.
#include "bitbases/endgame.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bitbases {
namespace {

constexpr char LETTERS[] = "qrbnp";

bool kings_touch(int a, int b) {
    return std::abs(file_of(a) - file_of(b)) <= 1 && std::abs(rank_of(a) - rank_of(b)) <= 1;
}

int mirror_files(int sq) { return sq ^ 7; }
int mirror_ranks(int sq) { return sq ^ 56; }
int mirror_diagonal(int sq) { return (file_of(sq) << 3) | rank_of(sq); }
bool below_diagonal(int sq) { return rank_of(sq) < file_of(sq); }
bool on_diagonal(int sq) { return rank_of(sq) == file_of(sq); }
bool in_triangle(int sq) { return file_of(sq) <= 3 && rank_of(sq) <= file_of(sq); }

// Pawnless king pairs: number of each (White king, Black king), -1 where there is none.
struct KingPairs {
    std::array<std::array<int, 64>, 64> number{};
    std::array<int, KING_PAIRS_PAWNLESS> white{}, black{};
    KingPairs() {
        int n = 0;
        for (int w = 0; w < 64; ++w)
            for (int b = 0; b < 64; ++b) {
                bool ok = in_triangle(w) && !kings_touch(w, b) && w != b &&
                          !(on_diagonal(w) && !on_diagonal(b) && !below_diagonal(b));
                number[w][b] = ok ? n : -1;
                if (ok) {
                    white[n] = w;
                    black[n] = b;
                    ++n;
                }
            }
        if (n != KING_PAIRS_PAWNLESS) std::abort();
    }
};

const KingPairs& king_pairs() {
    static const KingPairs pairs;
    return pairs;
}

// The square maps of the eight symmetries (bit 1 file mirror, 2 rank mirror, 4 diagonal mirror,
// applied in that order) and, for each White king square, the one that brings it into the
// triangle.
struct Symmetries {
    std::array<std::array<std::uint8_t, 64>, 8> map{};
    std::array<std::uint8_t, 64> into_triangle{};
    Symmetries() {
        for (int t = 0; t < 8; ++t)
            for (int sq = 0; sq < 64; ++sq) {
                int s = sq;
                if (t & 1) s = mirror_files(s);
                if (t & 2) s = mirror_ranks(s);
                if (t & 4) s = mirror_diagonal(s);
                map[t][sq] = static_cast<std::uint8_t>(s);
            }
        for (int sq = 0; sq < 64; ++sq) {
            int t = (file_of(sq) > 3 ? 1 : 0) | (rank_of(sq) > 3 ? 2 : 0);
            if (!in_triangle(map[t][sq])) t |= 4;
            into_triangle[sq] = static_cast<std::uint8_t>(t);
        }
    }
};

const Symmetries& symmetries() {
    static const Symmetries s;
    return s;
}

void transform(Placement& p, int count, int (*f)(int)) {
    p.king[0] = f(p.king[0]);
    p.king[1] = f(p.king[1]);
    for (int i = 0; i < count; ++i) p.square[i] = f(p.square[i]);
}

// The representative of a pawnless placement under the eight symmetries.
void canonical_pawnless(Placement& p, int count) {
    const Symmetries& sym = symmetries();
    const auto& map = sym.map[sym.into_triangle[p.king[0]]];
    p.king[0] = map[p.king[0]];
    p.king[1] = map[p.king[1]];
    for (int i = 0; i < count; ++i) p.square[i] = map[p.square[i]];
    if (!on_diagonal(p.king[0])) return;
    // The diagonal mirror keeps the White king: the first man off the diagonal goes below it.
    int order[1 + MAX_PIECES] = {p.king[1], p.square[0], p.square[1], p.square[2]};
    for (int i = 0; i <= count; ++i) {
        if (on_diagonal(order[i])) continue;
        if (!below_diagonal(order[i])) transform(p, count, mirror_diagonal);
        return;
    }
}

int radix(const Endgame& eg, int slot) { return eg.type[slot] == PAWN ? PAWN_SQUARES : 64; }

// Strength order of one side's pieces: more pieces first, then the stronger pieces.
bool stronger(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

std::string side_name(const std::vector<int>& types) {
    std::string s = "k";
    for (int t : types) s += LETTERS[t];
    return s;
}

Endgame make_endgame(const std::vector<int>& white, const std::vector<int>& black) {
    Endgame eg;
    eg.name = side_name(white) + side_name(black);
    for (int t : white) {
        eg.colour[eg.pieces] = WHITE;
        eg.type[eg.pieces++] = t;
    }
    for (int t : black) {
        eg.colour[eg.pieces] = BLACK;
        eg.type[eg.pieces++] = t;
    }
    eg.pawns = eg.pawn_count() > 0;
    eg.positions = eg.pawns ? KING_PAIRS_PAWNS : KING_PAIRS_PAWNLESS;
    for (int i = 0; i < eg.pieces; ++i) eg.positions *= static_cast<std::uint64_t>(radix(eg, i));
    return eg;
}

// Every sorted list of `size` piece types (queen to pawn).
void multisets(int size, int first, std::vector<int>& cur, std::vector<std::vector<int>>& out) {
    if (static_cast<int>(cur.size()) == size) {
        out.push_back(cur);
        return;
    }
    for (int t = first; t <= PAWN; ++t) {
        cur.push_back(t);
        multisets(size, t, cur, out);
        cur.pop_back();
    }
}

std::vector<Endgame> build_catalogue() {
    std::vector<std::vector<int>> sides;
    for (int n = 0; n <= MAX_PIECES; ++n) {
        std::vector<int> cur;
        multisets(n, QUEEN, cur, sides);
    }
    std::vector<Endgame> all;
    for (const auto& w : sides)
        for (const auto& b : sides) {
            std::size_t n = w.size() + b.size();
            if (n == 0 || n > MAX_PIECES || stronger(b, w)) continue;
            all.push_back(make_endgame(w, b));
        }
    std::stable_sort(all.begin(), all.end(), [](const Endgame& a, const Endgame& b) {
        if (a.pieces != b.pieces) return a.pieces < b.pieces;
        return a.pawn_count() < b.pawn_count();
    });
    return all;
}

}  // namespace

int Endgame::pawn_count() const {
    int n = 0;
    for (int i = 0; i < pieces; ++i) n += type[i] == PAWN;
    return n;
}

const std::vector<Endgame>& all_endgames() {
    static const std::vector<Endgame> all = build_catalogue();
    return all;
}

const Endgame* find_endgame(const std::string& name) {
    for (const Endgame& eg : all_endgames())
        if (eg.name == name) return &eg;
    return nullptr;
}

bool parse_endgame(const std::string& name, Endgame& out) {
    const Endgame* eg = find_endgame(name);
    if (eg == nullptr) return false;
    out = *eg;
    return true;
}

std::uint64_t index_of(const Endgame& eg, const Placement& given) {
    std::uint64_t seen = 0;
    int men = 2 + eg.pieces;
    for (int i = 0; i < men; ++i) {
        int sq = i < 2 ? given.king[i] : given.square[i - 2];
        if (static_cast<unsigned>(sq) > 63) return UINT64_MAX;
        seen |= 1ull << sq;
    }
    if (__builtin_popcountll(seen) != men || kings_touch(given.king[0], given.king[1])) return UINT64_MAX;
    Placement p = given;
    std::uint64_t index;
    if (eg.pawns) {
        for (int i = 0; i < eg.pieces; ++i)
            if (eg.type[i] == PAWN && (rank_of(p.square[i]) == 0 || rank_of(p.square[i]) == 7))
                return UINT64_MAX;
        if (file_of(p.king[0]) > 3) transform(p, eg.pieces, mirror_files);
        index = static_cast<std::uint64_t>((rank_of(p.king[0]) * 4 + file_of(p.king[0])) * 64 + p.king[1]);
    } else {
        canonical_pawnless(p, eg.pieces);
        index = static_cast<std::uint64_t>(king_pairs().number[p.king[0]][p.king[1]]);
    }
    for (int i = 0; i < eg.pieces; ++i) {
        int digit = eg.type[i] == PAWN ? p.square[i] - 8 : p.square[i];
        index = index * static_cast<std::uint64_t>(radix(eg, i)) + static_cast<std::uint64_t>(digit);
    }
    return index;
}

bool placement_of(const Endgame& eg, std::uint64_t index, Placement& p) {
    if (index >= eg.positions) return false;
    placement_at(eg, index, p);
    std::uint64_t seen = 0;
    seen |= 1ull << p.king[0];
    seen |= 1ull << p.king[1];
    for (int i = 0; i < eg.pieces; ++i) seen |= 1ull << p.square[i];
    if (__builtin_popcountll(seen) != 2 + eg.pieces || kings_touch(p.king[0], p.king[1])) return false;
    if (eg.pawns || !on_diagonal(p.king[0]) || !on_diagonal(p.king[1])) return true;
    // Both kings on the diagonal: the first piece off it must stand below it.
    for (int i = 0; i < eg.pieces; ++i)
        if (!on_diagonal(p.square[i])) return below_diagonal(p.square[i]);
    return true;
}

void placement_at(const Endgame& eg, std::uint64_t index, Placement& p) {
    std::uint64_t rest = index;
    for (int i = eg.pieces - 1; i >= 0; --i) {
        if (eg.type[i] == PAWN) {
            p.square[i] = static_cast<int>(rest % PAWN_SQUARES) + 8;
            rest /= PAWN_SQUARES;
        } else {
            p.square[i] = static_cast<int>(rest & 63);
            rest >>= 6;
        }
    }
    for (int i = eg.pieces; i < MAX_PIECES; ++i) p.square[i] = NO_SQUARE;
    int kk = static_cast<int>(rest);
    if (eg.pawns) {
        int w = kk / 64;
        p.king[0] = (w / 4) * 8 + w % 4;
        p.king[1] = kk % 64;
    } else {
        p.king[0] = king_pairs().white[kk];
        p.king[1] = king_pairs().black[kk];
    }
}

bool piece_of_code(int code, int& colour, int& type) {
    if (code >= 2 && code <= 6) {
        colour = WHITE;
        type = code - 2;
        return true;
    }
    if (code >= 8 && code <= 12) {
        colour = BLACK;
        type = code - 8;
        return true;
    }
    return false;
}

namespace {

// One side's pieces, sorted (queen first): at most MAX_PIECES of them.
struct SideList {
    int n = 0;
    int type[MAX_PIECES] = {};
    void add(int t) {
        int i = n++;
        for (; i > 0 && type[i - 1] > t; --i) type[i] = type[i - 1];
        type[i] = t;
    }
    // Number of the list among all lists of up to MAX_PIECES pieces, each digit a type + 1.
    int key() const {
        int k = 0;
        for (int i = 0; i < n; ++i) k = k * 6 + type[i] + 1;
        return k;
    }
};
constexpr int SIDE_KEYS = 6 * 6 * 6;

// stronger() on the fixed lists: more pieces first, then the stronger pieces.
bool stronger_list(const SideList& a, const SideList& b) {
    if (a.n != b.n) return a.n > b.n;
    return std::lexicographical_compare(a.type, a.type + a.n, b.type, b.type + b.n);
}

// The endgame of each pair of sides (White's list, Black's list) as the files keep them, found
// without building its name: the probe path asks for it at every probe.
struct ByMaterial {
    std::vector<const Endgame*> endgame = std::vector<const Endgame*>(SIDE_KEYS * SIDE_KEYS, nullptr);
    ByMaterial() {
        for (const Endgame& eg : all_endgames()) {
            SideList sides[2];
            for (int i = 0; i < eg.pieces; ++i) sides[eg.colour[i]].add(eg.type[i]);
            endgame[static_cast<std::size_t>(sides[WHITE].key() * SIDE_KEYS + sides[BLACK].key())] = &eg;
        }
    }
};

const Endgame* endgame_of(const SideList& white, const SideList& black) {
    static const ByMaterial table;
    return table.endgame[static_cast<std::size_t>(white.key() * SIDE_KEYS + black.key())];
}

}  // namespace

bool resolve_men(int count, const int colour[], const int type[], const Endgame*& eg, bool& flip,
                 int slot_of[]) {
    if (count < 1 || count > MAX_PIECES) return false;
    SideList sides[2];
    for (int i = 0; i < count; ++i) {
        if (colour[i] != WHITE && colour[i] != BLACK) return false;
        if (type[i] < QUEEN || type[i] > PAWN) return false;
        sides[colour[i]].add(type[i]);
    }
    flip = stronger_list(sides[1], sides[0]);
    int first = flip ? BLACK : WHITE;
    eg = endgame_of(sides[first], sides[first ^ 1]);
    if (eg == nullptr) return false;
    bool used[MAX_PIECES] = {};
    for (int slot = 0; slot < eg->pieces; ++slot) {
        int c = eg->colour[slot] == WHITE ? first : first ^ 1;
        for (int i = 0; i < count; ++i) {
            if (used[i] || colour[i] != c || type[i] != eg->type[slot]) continue;
            used[i] = true;
            slot_of[i] = slot;
            break;
        }
    }
    return true;
}

bool locate(const ProbeMen& men, Location& out) {
    if (men.side != WHITE && men.side != BLACK) return false;
    const Endgame* eg;
    bool flip;
    int slot_of[MAX_PIECES];
    if (!resolve_men(men.count, men.colour, men.type, eg, flip, slot_of)) return false;
    auto place = [flip](int sq) { return flip && sq >= 0 && sq < 64 ? mirror_ranks(sq) : sq; };
    Placement p;
    p.king[0] = place(men.king[flip ? BLACK : WHITE]);
    p.king[1] = place(men.king[flip ? WHITE : BLACK]);
    for (int i = 0; i < men.count; ++i) p.square[slot_of[i]] = place(men.square[i]);
    std::uint64_t index = index_of(*eg, p);
    if (index == UINT64_MAX) return false;
    out.endgame = eg;
    out.side = flip ? men.side ^ 1 : men.side;
    out.index = index;
    return true;
}

bool attacks(int type, int colour, int from, int to, std::uint64_t occupied) {
    const int df = file_of(to) - file_of(from), dr = rank_of(to) - rank_of(from);
    const int af = std::abs(df), ar = std::abs(dr);
    switch (type) {
    case PAWN:
        return af == 1 && dr == (colour == WHITE ? 1 : -1);
    case KNIGHT:
        return af * ar == 2;
    case KING:
        return af <= 1 && ar <= 1 && (af | ar) != 0;
    case BISHOP:
        if (af != ar || af == 0) return false;
        break;
    case ROOK:
        if ((df != 0 && dr != 0) || (af | ar) == 0) return false;
        break;
    default:  // queen
        if ((af != ar && df != 0 && dr != 0) || (af | ar) == 0) return false;
        break;
    }
    // A line piece on a line through the square: attacks unless a man stands between.
    const int step = 8 * ((dr > 0) - (dr < 0)) + ((df > 0) - (df < 0));
    for (int at = from + step; at != to; at += step)
        if (occupied >> at & 1) return false;
    return true;
}

bool king_en_prise(const ProbeMen& men, std::uint64_t occupied) {
    const int target = men.king[men.side ^ 1];
    for (int i = 0; i < men.count; ++i)
        if (men.colour[i] == men.side && attacks(men.type[i], men.side, men.square[i], target, occupied)) return true;
    return false;
}

int captures(const ProbeMen& men, ProbeMen out[]) {
    std::uint64_t occupied = (1ull << men.king[WHITE]) | (1ull << men.king[BLACK]);
    for (int i = 0; i < men.count; ++i) occupied |= 1ull << men.square[i];
    int n = 0;
    for (int v = 0; v < men.count; ++v) {
        if (men.colour[v] == men.side) continue;
        const int to = men.square[v];
        // Each man of the side to move (-1: its king) that takes the man on `to`.
        for (int a = -1; a < men.count; ++a) {
            const int type = a < 0 ? KING : men.type[a];
            const int from = a < 0 ? men.king[men.side] : men.square[a];
            if (a >= 0 && men.colour[a] != men.side) continue;
            if (type == PAWN && (rank_of(to) == 0 || rank_of(to) == 7)) continue;  // a promotion: not followed
            if (!attacks(type, men.side, from, to, occupied)) continue;
            // A king may not take a man next to the other king.
            if (a < 0 && attacks(KING, men.side ^ 1, men.king[men.side ^ 1], to, 0)) continue;
            ProbeMen& child = out[n];
            child = ProbeMen{};
            child.side = men.side ^ 1;
            child.king[WHITE] = men.king[WHITE];
            child.king[BLACK] = men.king[BLACK];
            if (a < 0) child.king[men.side] = to;
            for (int i = 0; i < men.count; ++i) {
                if (i == v) continue;
                child.colour[child.count] = men.colour[i];
                child.type[child.count] = men.type[i];
                child.square[child.count] = i == a ? to : men.square[i];
                ++child.count;
            }
            // A capture that leaves its own king attacked is no move.
            const std::uint64_t after = (occupied & ~(1ull << from)) | (1ull << to);
            if (!king_en_prise(child, after)) ++n;
        }
    }
    return n;
}

}  // namespace bitbases
