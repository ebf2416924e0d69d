/*
 * Walks the knights, bishops, rooks, queens and kings of each colour once and adds up their
 * piece-square values and activity terms, gathering on the way the squares they attack. side_terms
 * hands each piece type to type_terms, which adds into a SideSums; the totals then go to the
 * caller's PieceSums and AttackMaps. piece_terms and piece_terms_popcnt run it for both colours
 * and differ in how they count bits. Everything reads the global pos, so the pawn entry passed in
 * must belong to that same position. bad_bishops and trapped_bishops stand apart and add to totals
 * the caller has already set.
 */
#include "eval/pieces.h"

#include <initializer_list>

#include "board/position.h"
#include "eval/count.h"
#include "eval/king.h"
#include "eval/pawns.h"
#include "eval/piece_rules.h"
#include "eval/tables.h"

namespace {

using namespace piece_rules;

// Added once per wing, so a side with a bishop shut in on both wings gets -320.
constexpr int TRAPPED_BISHOP = -160;

// The square seen from White's side: a black piece's squares are mirrored.
inline int own_view(int colour, int sq) { return colour == WHITE ? sq : flip(sq); }

// Runs at compile time to fill SQUARES_OF_COLOR, so the evaluation pays for a table read and not
// for this loop.
constexpr Bitboard squares_of_color_scan(int colour) {
    Bitboard b = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (square_color(sq) == colour) b |= square_bit(sq);
    return b;
}
constexpr Bitboard SQUARES_OF_COLOR[2] = {squares_of_color_scan(0), squares_of_color_scan(1)};

// The light (0) or dark (1) squares.
inline Bitboard squares_of_color(int colour) { return SQUARES_OF_COLOR[colour]; }

// The squares the pawns of colour C attack: a white pawn on p attacks p - 9 and p - 7, a black
// one p + 7 and p + 9, none off the board's edge.
template <int C>
Bitboard pawn_attack_set() {
    const Bitboard p = pos.piece_bb[C][PAWN];
    // The file masks drop pawns whose capture would leave the board. Without them a white pawn on
    // a2 (48) would seem to attack 48 - 9 = 39, which is h4.
    if (C == WHITE) return ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
    return ((p & ~FILE_A) << 7) | ((p & ~FILE_H) << 9);
}

// The running sums of one colour's piece terms.
struct SideSums {
    // The king terms have their own sum because PieceSums reports them apart from the other
    // pieces.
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
        // Mobility counts the empty squares, while reach itself also holds occupied ones. Both
        // halves share this count.
        const int moves = mobility<HW>(reach);
        if (MG) {
            // The whole reach goes into the map, so a square held by a piece of the same colour
            // counts as attacked, that is, guarded.
            sums.reached |= reach;
            sums.mg_pst += mg_table[view<C>(s)];
            sums.mg_pieces += mg_term(s, moves);
        }
        if (EG) {
            // The null test is for the rooks, which pass no endgame table. It has to stay a test
            // at run time because the same template serves the other types.
            if (eg_table) sums.eg_pst += eg_table[view<C>(s)];
            sums.eg_pieces += eg_term(s, moves);
        }
    }
}

// A pointer may be null when its half is switched off: mg and maps are touched under MG, eg under
// EG.
template <int C, bool MG, bool EG, bool HW>
[[gnu::always_inline]] inline void side_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg,
                                              AttackMaps* maps) {
    const Bitboard occupied = pos.occupied;
    const PawnRanks& ranks = pawns.rank;
    const Bitboard* own = pos.piece_bb[C];
    SideSums sums;
    // Knight targets do not depend on what stands on the board, so this lambda needs no occupancy,
    // unlike those of the sliding pieces.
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
    // Kept out of sums.reached, since the maps list the king's squares separately.
    Bitboard king_reach = 0;
    // Looping over the bitboard instead of reading king_square lets a set-up without a king add
    // nothing.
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
        // The results are assigned, not added, so the caller need not clear the structures first.
        mg->pst[C] = sums.mg_pst;
        mg->pieces[C] = sums.mg_pieces;
        mg->king[C] = sums.mg_king;
        // Pawn attacks enter the map here although pawns earn nothing in these sums; their terms
        // come from the pawn entry.
        maps->pieces[C] = sums.reached | pawn_attack_set<C>();
        maps->king[C] = king_reach;
    }
    if (EG) {
        eg->pst[C] = sums.eg_pst;
        eg->pieces[C] = sums.eg_pieces;
        // The endgame has no corner or shelter term. The zero is still written so that the field
        // holds a defined value.
        eg->king[C] = 0;
    }
}

}  // namespace

template <bool MG, bool EG>
void piece_terms(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg, AttackMaps* maps) {
    side_terms<WHITE, MG, EG, false>(pawns, mg, eg, maps);
    side_terms<BLACK, MG, EG, false>(pawns, mg, eg, maps);
}

// side_terms and type_terms are forced inline so that their loops become part of this function and
// are compiled for its target.
template <bool MG, bool EG>
BRENVIK_POPCNT_TARGET void piece_terms_popcnt(const PawnEntry& pawns, PieceSums* mg, PieceSums* eg,
                                              AttackMaps* maps) {
    side_terms<WHITE, MG, EG, true>(pawns, mg, eg, maps);
    side_terms<BLACK, MG, EG, true>(pawns, mg, eg, maps);
}

// The templates are defined in this source file, so other files can link only to the combinations
// instantiated here. A new pair of flags needs its own line below.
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
    // The sums are a by-product and are dropped; null is allowed for eg because the endgame half
    // is off.
    piece_terms<true, false>(probe_pawns(), &sums, nullptr, &maps);
    return maps;
}

void bad_bishops(int out[2]) {
    for (int c : {WHITE, BLACK}) {
        // Exactly one bishop is required: lone_bishop_color reads the first bishop it finds and
        // would say nothing about a second.
        if (pos.piece_count[c][BISHOP] != 1 || pos.piece_count[c][PAWN] < BAD_BISHOP_MIN_PAWNS) continue;
        int count = square_count(pos.piece_bb[c][PAWN] & squares_of_color(lone_bishop_color(c)));
        // With four of six pawns on the bishop's colour, count is 4 and the side gets -60.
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
        // Either bishop square is enough, but both pawns must be there, hence the comparison with
        // the full mask. For Black the mirrored case is a bishop on a2 or b1 behind white pawns on
        // b3 and c2.
        if ((bishops & (at(A7) | at(B8))) && (enemy_pawns & queen_side) == queen_side) out[c] += TRAPPED_BISHOP;
        if ((bishops & (at(H7) | at(G8))) && (enemy_pawns & king_side) == king_side) out[c] += TRAPPED_BISHOP;
    }
}
