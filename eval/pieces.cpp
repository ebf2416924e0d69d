#include "eval/pieces.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/count.h"
#include "eval/king.h"
#include "eval/pawns.h"
#include "eval/tables.h"

namespace {

constexpr int UNDEVELOPED_MINOR = -5;     // knight or bishop on its own start square
constexpr int EARLY_QUEEN = -10;          // queen out while a minor piece is still at home
constexpr int ROOK_SEVENTH_MG = 20;
constexpr int ROOK_SEVENTH_EG = 40;
constexpr int QUEEN_SEVENTH_MG = 10;
constexpr int QUEEN_SEVENTH_EG = 20;
constexpr int ROOK_OPEN_FILE = 15;        // no pawn at all on the file
constexpr int ROOK_HALF_OPEN_FILE = 10;   // only enemy pawns on the file
constexpr int TRAPPED_ROOK = -70;
constexpr int TRAPPED_BISHOP = -160;

// Nearness to the enemy king by distance 0..7 (middlegame).
constexpr int knight_near_king[8] = {0, 2, 2, 2, 0, 0, 0, 0};
constexpr int rook_near_king[8] = {0, 2, 2, 1, 0, 0, 0, 0};
constexpr int queen_near_king[8] = {0, 3, 2, 2, 1, 0, 0, 0};

// Squares are White's; a black piece is looked up through flip.
constexpr int SEVENTH_ROW_WHITE = 1;

// The square seen from White's side: a black piece's squares are mirrored.
inline int own_view(int colour, int sq) { return colour == WHITE ? sq : flip(sq); }
template <int C>
constexpr int view(int sq) {
    return C == WHITE ? sq : flip(sq);
}

constexpr Bitboard squares_of_color_scan(int colour) {
    Bitboard b = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (square_color(sq) == colour) b |= square_bit(sq);
    return b;
}
constexpr Bitboard SQUARES_OF_COLOR[2] = {squares_of_color_scan(0), squares_of_color_scan(1)};

// The light (0) or dark (1) squares.
inline Bitboard squares_of_color(int colour) { return SQUARES_OF_COLOR[colour]; }

inline int own_pawns(int colour) { return clamp_index(pos.piece_count[colour][PAWN], MAX_PAWN_INDEX); }

template <int C>
bool on_seventh(int s) {
    return (view<C>(s) >> 3) == SEVENTH_ROW_WHITE;
}

// Empty squares among those a piece reaches.
template <bool HW = false>
[[gnu::always_inline]] inline int mobility(Bitboard reach) {
    return bit_count<HW>(reach & ~pos.occupied);
}

template <int C>
int rook_file_bonus(int s, const PawnRanks& ranks) {
    int f = (s & 7) + 1;
    bool white = ranks[WHITE][f] != NO_WHITE_PAWN_ROW, black = ranks[BLACK][f] != NO_BLACK_PAWN_ROW;
    if (C == WHITE ? white : black) return 0;
    return (C == WHITE ? black : white) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
}

// A rook shut in by its own king before it could castle.
template <int C>
bool rook_trapped(int s) {
    int king = view<C>(pos.king_square[C]);
    int rook = view<C>(s);
    if (king == B1 || king == C1) return rook == A1 || rook == A2 || rook == B1;
    if (king == F1 || king == G1) return rook == H1 || rook == H2 || rook == G1;
    return false;
}

template <int C>
bool minor_at_home() {
    constexpr Bitboard knights = square_bit(view<C>(B1)) | square_bit(view<C>(G1));
    constexpr Bitboard bishops = square_bit(view<C>(C1)) | square_bit(view<C>(F1));
    return ((pos.piece_bb[C][KNIGHT] & knights) | (pos.piece_bb[C][BISHOP] & bishops)) != 0;
}

template <int C>
int outpost(int s, const PawnRanks& ranks) {
    int v = outpost_bonus[view<C>(s)];
    if (v <= 0) return 0;
    int f = s & 7, r = s >> 3;
    // No enemy pawn on a neighbour file may ever come to attack s.
    if (C == WHITE) {
        if (ranks[BLACK][f] < r || ranks[BLACK][f + 2] < r) return 0;
    } else {
        if (ranks[WHITE][f] > r || ranks[WHITE][f + 2] > r) return 0;
    }
    // v for each own pawn that guards s: those on the squares an enemy pawn on s would attack.
    Bitboard guards = geometry.pawn_attacks[1 - C][s] & pos.piece_bb[C][PAWN];
    return guards ? ((guards & (guards - 1)) ? 2 * v : v) : 0;
}

// The per-piece terms of a piece of colour C on s with `moves` empty squares in reach.
template <int C>
int knight_mg_at(int s, int moves, const PawnRanks& ranks) {
    int v = knight_mobility_bonus[moves];
    int home = view<C>(s);
    if (home == B1 || home == G1) v += UNDEVELOPED_MINOR;
    v += outpost<C>(s, ranks);
    v += knight_near_king[king_distance(s, 1 - C)];
    v += knight_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int knight_eg_at(int moves) {
    return knight_mobility_bonus[moves] + knight_pawn_adjust[own_pawns(C)];
}

template <int C>
int bishop_mg_at(int s, int moves) {
    int v = bishop_mobility_bonus[moves];
    int home = view<C>(s);
    if (home == C1 || home == F1) v += UNDEVELOPED_MINOR;
    return v;
}

inline int bishop_eg_at(int moves) { return bishop_mobility_bonus[moves]; }

template <int C>
int rook_mg_at(int s, int moves, const PawnRanks& ranks) {
    int v = rook_mobility_mg[moves];
    if (on_seventh<C>(s)) v += ROOK_SEVENTH_MG;
    v += rook_file_bonus<C>(s, ranks);
    if (rook_trapped<C>(s)) v += TRAPPED_ROOK;
    v += rook_near_king[king_distance(s, 1 - C)];
    v += rook_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int rook_eg_at(int s, int moves, const PawnRanks& ranks) {
    int v = rook_mobility_eg[moves];
    if (on_seventh<C>(s)) v += ROOK_SEVENTH_EG;
    v += rook_file_bonus<C>(s, ranks);
    v += rook_pawn_adjust[own_pawns(C)];
    return v;
}

template <int C>
int queen_mg_at(int s, int moves) {
    int v = queen_mobility_mg[moves];
    if (view<C>(s) != D1 && minor_at_home<C>()) v += EARLY_QUEEN;
    v += queen_near_king[king_distance(s, 1 - C)];
    if (on_seventh<C>(s)) v += QUEEN_SEVENTH_MG;
    return v;
}

template <int C>
int queen_eg_at(int s, int moves) {
    int v = queen_mobility_eg[moves];
    if (on_seventh<C>(s)) v += QUEEN_SEVENTH_EG;
    return v;
}

// Calls f.template operator()<C>() for the colour C of the piece on s.
template <typename F>
int for_colour_of(int s, F f) {
    return pos.color[s] == WHITE ? f.template operator()<WHITE>() : f.template operator()<BLACK>();
}

inline Bitboard queen_reach(int s) { return diagonal_attacks(s, pos.occupied) | straight_attacks(s, pos.occupied); }

// The squares the pawns of colour C attack: a white pawn on p attacks p - 9 and p - 7, a black
// one p + 7 and p + 9, none off the board's edge.
template <int C>
Bitboard pawn_attack_set() {
    const Bitboard p = pos.piece_bb[C][PAWN];
    if (C == WHITE) return ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
    return ((p & ~FILE_A) << 7) | ((p & ~FILE_H) << 9);
}

// The running sums of one colour's piece terms.
struct SideSums {
    int mg_pst = 0, mg_pieces = 0, mg_king = 0, eg_pst = 0, eg_pieces = 0;
    Bitboard reached = 0;
};

// The pieces of one type: reach (mobility and the attack map), piece-square values (no endgame
// table: nullptr) and the type's own terms in each half.
template <int C, bool MG, bool EG, bool HW, typename Reach, typename MgTerm, typename EgTerm>
[[gnu::always_inline]] inline void type_terms(Bitboard pieces, const int* mg_table, const int* eg_table,
                                              Reach reach_of, MgTerm mg_term, EgTerm eg_term, SideSums& sums) {
    for (Bitboard b = pieces; b;) {
        const int s = pop_first_square(b);
        const Bitboard reach = reach_of(s);
        const int moves = mobility<HW>(reach);
        if (MG) {
            sums.reached |= reach;
            sums.mg_pst += mg_table[view<C>(s)];
            sums.mg_pieces += mg_term(s, moves);
        }
        if (EG) {
            if (eg_table) sums.eg_pst += eg_table[view<C>(s)];
            sums.eg_pieces += eg_term(s, moves);
        }
    }
}

template <int C, bool MG, bool EG, bool HW>
[[gnu::always_inline]] inline void side_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg,
                                              AttackMaps* maps) {
    const Bitboard occupied = pos.occupied;
    const PawnRanks& ranks = pawns.rank;
    const Bitboard* own = pos.piece_bb[C];
    SideSums sums;
    type_terms<C, MG, EG, HW>(
        own[KNIGHT], knight_table_mg, knight_table_eg, [](int s) { return geometry.knight_targets[s]; },
        [&ranks](int s, int moves) { return knight_mg_at<C>(s, moves, ranks); },
        [](int, int moves) { return knight_eg_at<C>(moves); }, sums);
    type_terms<C, MG, EG, HW>(
        own[BISHOP], bishop_table_mg, bishop_table_eg, [occupied](int s) { return diagonal_attacks(s, occupied); },
        [](int s, int moves) { return bishop_mg_at<C>(s, moves); }, [](int, int moves) { return bishop_eg_at(moves); },
        sums);
    type_terms<C, MG, EG, HW>(
        own[ROOK], rook_table_mg, nullptr, [occupied](int s) { return straight_attacks(s, occupied); },
        [&ranks](int s, int moves) { return rook_mg_at<C>(s, moves, ranks); },
        [&ranks](int s, int moves) { return rook_eg_at<C>(s, moves, ranks); }, sums);
    type_terms<C, MG, EG, HW>(
        own[QUEEN], queen_table_mg, queen_table_eg,
        [](int s) { return queen_reach(s); },
        [](int s, int moves) { return queen_mg_at<C>(s, moves); },
        [](int s, int moves) { return queen_eg_at<C>(s, moves); }, sums);
    Bitboard king_reach = 0;
    for (Bitboard b = pos.piece_bb[C][KING]; b;) {
        int s = pop_first_square(b);
        if (MG) {
            king_reach |= geometry.king_targets[s];
            sums.mg_pst += king_table_mg[view<C>(s)];
            sums.mg_king += king_corner_bonus(s) + scaled_shelter(C, pawns.shelter(C, s & 7));
        }
        if (EG) sums.eg_pst += king_table_eg[view<C>(s)];
    }
    if (MG) {
        mg->pst[C] = sums.mg_pst;
        mg->pieces[C] = sums.mg_pieces;
        mg->king[C] = sums.mg_king;
        maps->pieces[C] = sums.reached | pawn_attack_set<C>();
        maps->king[C] = king_reach;
    }
    if (EG) {
        eg->pst[C] = sums.eg_pst;
        eg->pieces[C] = sums.eg_pieces;
        eg->king[C] = 0;
    }
}

}  // namespace

// Rays stop at the first piece; only the empty squares before it count.
int knight_mobility(int s) { return mobility(geometry.knight_targets[s]); }
int bishop_mobility(int s) { return mobility(diagonal_attacks(s, pos.occupied)); }
int rook_mobility(int s) { return mobility(straight_attacks(s, pos.occupied)); }
int queen_mobility(int s) { return mobility(queen_reach(s)); }

int knight_outpost(int s) {
    return for_colour_of(s, [s]<int C>() { return outpost<C>(s, pawn_rank); });
}

int knight_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return knight_mg_at<C>(s, knight_mobility(s), pawn_rank); });
}

int bishop_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return bishop_mg_at<C>(s, bishop_mobility(s)); });
}

int rook_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return rook_mg_at<C>(s, rook_mobility(s), pawn_rank); });
}

int rook_eg(int s) {
    return for_colour_of(s, [s]<int C>() { return rook_eg_at<C>(s, rook_mobility(s), pawn_rank); });
}

int queen_mg(int s) {
    return for_colour_of(s, [s]<int C>() { return queen_mg_at<C>(s, queen_mobility(s)); });
}

template <bool MG, bool EG>
void piece_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps) {
    side_terms<WHITE, MG, EG, false>(pawns, mg, eg, maps);
    side_terms<BLACK, MG, EG, false>(pawns, mg, eg, maps);
}

template <bool MG, bool EG>
BRENVIK_POPCNT_TARGET void piece_terms_popcnt(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg,
                                              AttackMaps* maps) {
    side_terms<WHITE, MG, EG, true>(pawns, mg, eg, maps);
    side_terms<BLACK, MG, EG, true>(pawns, mg, eg, maps);
}

#define BRENVIK_PIECE_TERMS(MG, EG)                                                           \
    template void piece_terms<MG, EG>(const PawnEntry&, PieceSums*, PieceSums*, AttackMaps*); \
    template void piece_terms_popcnt<MG, EG>(const PawnEntry&, PieceSums*, PieceSums*, AttackMaps*);
BRENVIK_PIECE_TERMS(true, false)
BRENVIK_PIECE_TERMS(false, true)
BRENVIK_PIECE_TERMS(true, true)
#undef BRENVIK_PIECE_TERMS

AttackMaps attack_maps() {
    PieceSums sums;
    AttackMaps maps;
    piece_terms<true, false>(probe_pawns(), &sums, nullptr, &maps);
    return maps;
}

void bad_bishops(int out[2]) {
    for (int c : {WHITE, BLACK}) {
        if (pos.piece_count[c][BISHOP] != 1 || pos.piece_count[c][PAWN] < BAD_BISHOP_MIN_PAWNS) continue;
        int count = square_count(pos.piece_bb[c][PAWN] & squares_of_color(lone_bishop_color(c)));
        out[c] += bad_bishop_penalty[clamp_index(count, MAX_PAWN_INDEX)];
    }
}

void trapped_bishops(int out[2]) {
    // Seen from White's side: a bishop on a7/b8 shut in by pawns b6 and c7, or on h7/g8 by g6 and
    // f7. For Black the same squares mirrored.
    for (int c : {WHITE, BLACK}) {
        auto at = [c](int white_sq) { return square_bit(own_view(c, white_sq)); };
        const Bitboard bishops = pos.piece_bb[c][BISHOP], enemy_pawns = pos.piece_bb[1 - c][PAWN];
        const Bitboard queen_side = at(B6) | at(C7), king_side = at(G6) | at(F7);
        if ((bishops & (at(A7) | at(B8))) && (enemy_pawns & queen_side) == queen_side) out[c] += TRAPPED_BISHOP;
        if ((bishops & (at(H7) | at(G8))) && (enemy_pawns & king_side) == king_side) out[c] += TRAPPED_BISHOP;
    }
}
