#include "board/makemove.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "board/attack.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/zobrist.h"

namespace {

// Castling squares by the king's standard target: which castle_rook entry, the rook's target
// and the rook's corner in standard chess.
struct CastleSquares {
    int rook_index;
    int rook_target;
    int corner;
};

// Answers 0 for a target that is no castling target.
inline bool castle_squares(int to, CastleSquares& cs) {
    switch (to) {
        case G1: cs = {ROOK_WK, F1, H1}; return true;
        case C1: cs = {ROOK_WQ, D1, A1}; return true;
        case G8: cs = {ROOK_BK, F8, H8}; return true;
        case C8: cs = {ROOK_BQ, D8, A8}; return true;
        default: return false;
    }
}

// Board primitives: piece and colour arrays, bitboards, piece counts (kings are not counted), the
// pawn key and, when KEY is set, the key. make_move keeps the key with them; take_back copies the
// saved key. Always inline: a call from a rare path (castling, promotion) would make the whole
// of make_move and take_back keep their values in saved registers.
#define BOARD_INLINE [[gnu::always_inline]] inline

template <bool KEY>
BOARD_INLINE void put_piece(int sq, int c, int p) {
    const Bitboard bit = square_bit(sq);
    pos.piece[sq] = p;
    pos.color[sq] = c;
    pos.piece_bb[c][p] |= bit;
    pos.color_bb[c] |= bit;
    pos.occupied |= bit;
    if (p != KING) ++pos.piece_count[c][p];
    if (p == PAWN) pos.pawn_key ^= zobrist_piece[c][PAWN][sq];
    if (KEY) pos.hash ^= zobrist_piece[c][p][sq];
}

template <bool KEY>
BOARD_INLINE void remove_piece(int sq) {
    const int p = pos.piece[sq];
    const int c = pos.color[sq];
    const Bitboard bit = square_bit(sq);
    pos.piece_bb[c][p] ^= bit;
    pos.color_bb[c] ^= bit;
    pos.occupied ^= bit;
    if (p != KING) --pos.piece_count[c][p];
    if (p == PAWN) pos.pawn_key ^= zobrist_piece[c][PAWN][sq];
    if (KEY) pos.hash ^= zobrist_piece[c][p][sq];
    pos.piece[sq] = EMPTY;
    pos.color[sq] = EMPTY;
}

template <bool KEY>
BOARD_INLINE void move_piece(int from, int to) {
    const int p = pos.piece[from];
    const int c = pos.color[from];
    const Bitboard bits = square_bit(from) | square_bit(to);
    pos.piece_bb[c][p] ^= bits;
    pos.color_bb[c] ^= bits;
    pos.occupied ^= bits;
    if (p == PAWN) pos.pawn_key ^= zobrist_piece[c][PAWN][from] ^ zobrist_piece[c][PAWN][to];
    if (KEY) pos.hash ^= zobrist_piece[c][p][from] ^ zobrist_piece[c][p][to];
    pos.piece[to] = p;
    pos.color[to] = c;
    pos.piece[from] = EMPTY;
    pos.color[from] = EMPTY;
}

inline bool is_empty(int sq) { return pos.color[sq] == EMPTY; }

// The material sum a piece type counts in (kings are in neither).
inline int* material_of(int type) { return type == PAWN ? pos.pawn_material : pos.piece_material; }

inline void push_record(int from, int to, int type, int score, int captured) {
    HistoryRecord& r = pos.history[pos.hply];
    r.move.from = from;
    r.move.to = to;
    r.move.type = type;
    r.move.score = score;
    r.captured = captured;
    r.castle = pos.castle;
    r.ep = pos.ep;
    r.fifty = pos.fifty;
    r.hash = pos.hash;
}

// Steps back over the last record: rights, en-passant square, counters, key and side to move
// as they were before its move. The pieces are the caller's.
inline const HistoryRecord& pop_record() {
    --pos.ply;
    --pos.hply;
    const HistoryRecord& r = pos.history[pos.hply];
    pos.castle = r.castle;
    pos.ep = r.ep;
    pos.fifty = r.fifty;
    pos.hash = r.hash;
    pos.side = 1 - pos.side;
    return r;
}

// Keys of the side to move, the en-passant square and the rights, from the record's old values
// to the current ones; the mover is 1 - pos.side.
inline void finish_key(const HistoryRecord& r) {
    HashKey key = pos.hash ^ zobrist_side[0] ^ zobrist_side[1];
    if (r.ep != NO_SQUARE) key ^= zobrist_ep[r.ep];
    if (pos.ep != NO_SQUARE) key ^= zobrist_ep[pos.ep];
    if (r.castle != pos.castle) key ^= zobrist_castle[r.castle] ^ zobrist_castle[pos.castle];
    pos.hash = key;
}

// The tests of a Chess960 castling, before anything moves. A square may be passed when it is
// empty or holds this castling's rook.
bool chess960_castling_ok(int k, int T, int R) {
    const int side = pos.side;
    auto passable = [R](int sq) { return is_empty(sq) || sq == R; };
    if (castles_king_side(T)) {
        if (k < T) {
            for (int sq = k + 1; sq <= T; ++sq)
                if (!passable(sq)) return false;
            for (int sq = k + 1; sq < T; ++sq)
                if (attacked(sq, side)) return false;
        } else if (k == T) {
            if (!is_empty(T - 1)) return false;
        }
        return true;
    }
    const int b = T - 1;
    const int d = T + 1;
    const int rook_file = R & 7;
    if (k == T) {
        if (rook_file == 0 && !is_empty(b)) return false;
        if (rook_file <= 1 && !is_empty(d)) return false;
    } else if (k == b) {
        if (!is_empty(T) || !is_empty(d)) return false;
    } else if (k > T) {
        if (rook_file == 0 && !is_empty(b)) return false;
        for (int sq = k - 1; sq >= T; --sq)
            if (!passable(sq)) return false;
        for (int sq = k - 1; sq >= d; --sq)
            if (attacked(sq, side)) return false;
    }
    return true;
}

int make_castle(int from, int to, int score) {
    const int side = pos.side;
    const int k = pos.king_square[side];
    CastleSquares cs;
    // Other variants play without castling; a castling move needs its king on `from`.
    if (!variant_has_castling() || !castle_squares(to, cs) || k != from) return 0;
    if ((side == WHITE) != (to > 55)) return 0;
    const int T = to;
    const int F = cs.rook_target;
    const int R = pos.castle_rook[cs.rook_index];

    // Every test must pass; the cheap square tests go before the attack tests.
    // The right's rook must be there, and the two landing squares must hold nothing but the
    // king and that rook (both only fail in hand-made positions).
    if (pos.piece[R] != ROOK || pos.color[R] != side) return 0;
    if (!(is_empty(T) || T == k || T == R) || !(is_empty(F) || F == k || F == R)) return 0;
    if (variant_is("normal")) {
        // King on e1/e8 and rook in its corner; f/g (king side) or d/c/b (queen side) empty,
        // not out of check, the square next to the king not attacked.
        if (R != cs.corner || k != (side == WHITE ? E1 : E8)) return 0;
        if (!is_empty(F) || !is_empty(T)) return 0;
        if (castles_queen_side(T) && !is_empty(T - 1)) return 0;
        if (in_check(side) || attacked(F, side)) return 0;
    } else if (in_check(side) || !chess960_castling_ok(k, T, R)) {
        return 0;
    }

    push_record(from, to, MOVE_CASTLE, score, EMPTY);
    // King and rook leave, then land (either may land where it started).
    remove_piece<true>(k);
    remove_piece<true>(R);
    put_piece<true>(T, side, KING);
    put_piece<true>(F, side, ROOK);
    if (from != to)
        pos.castle &= castle_mask[from] & castle_mask[to];
    else
        pos.castle &= side == WHITE ? (CASTLE_BK | CASTLE_BQ) : (CASTLE_WK | CASTLE_WQ);
    pos.ep = NO_SQUARE;
    ++pos.fifty;
    pos.king_square[side] = T;

    ++pos.ply;
    ++pos.hply;
    pos.side = 1 - side;
    if (in_check(side)) {
        take_back();
        return 0;
    }
    finish_key(pos.history[pos.hply - 1]);
    assert(position_ok());
    return 1;
}

// Takes back a move that left its own king attacked: 0. Out of line, so that make_ordinary
// ends in a jump to it and calls nothing itself.
[[gnu::noinline]] int take_back_refused() {
    take_back();
    return 0;
}

// The one rule of refused moves, for make_move and the legality counters alike: squares off the
// board, no piece of the side to move on `from`, an own piece or a king on `to` (only a hand-made
// position lets a king be taken), a promotion of anything but a pawn, an en-passant capture
// without the pawn behind the target, and any move once the history keeps no free record for the
// search's null move (history[hply] is always writable). Castling is tested by make_castle.
// LISTED: the move is one of the generator's list of the current position, which holds only
// moves of the side's own pieces, on the board, to no own piece, promotions of pawns and
// en-passant captures with the pawn behind; of the rule a full history and a king on the target
// (a hand-made position) are left.
template <bool LISTED = false>
inline bool refused(int from, int to, int type) {
    if (pos.hply + 1 >= MAX_HISTORY) return true;
    if (LISTED) return type != MOVE_CASTLE && pos.piece[to] == KING;
    if (static_cast<unsigned>(from) > 63 || static_cast<unsigned>(to) > 63) return true;
    if (type == MOVE_CASTLE) return false;
    const int side = pos.side;
    if (pos.color[from] != side || pos.color[to] == side || pos.piece[to] == KING) return true;
    if (is_promotion(type) && pos.piece[from] != PAWN) return true;
    if (type == MOVE_EP) {
        const int victim = side == WHITE ? to + 8 : to - 8;
        if (victim < 0 || victim > 63 || pos.piece[victim] != PAWN || pos.color[victim] != 1 - side) return true;
    }
    return false;
}

// mover_in_check: whether the side to move is in check before the move; when it is not, a move
// other than a king move or an en-passant capture can only expose the king along the line
// through its start square. LISTED as for refused.
template <bool LISTED = false>
inline int make_ordinary(int from, int to, int type, int score, int mover_in_check) {
    if (refused<LISTED>(from, to, type)) return 0;
    if (type == MOVE_CASTLE) return make_castle(from, to, score);

    const int side = pos.side;
    const int opp = 1 - side;
    const int captured = pos.piece[to];
    const int moved = pos.piece[from];

    push_record(from, to, type, score, captured);

    // A captured piece leaves the target square; the mover goes from `from` to `to`. The material
    // sums follow the counts, which only captures and promotions change (take_back undoes it).
    if (captured != EMPTY) {
        remove_piece<true>(to);
        material_of(captured)[opp] -= piece_value[captured];
    }
    move_piece<true>(from, to);
    pos.castle &= castle_mask[from] & castle_mask[to];

    // En-passant square and half-move counter.
    pos.ep = type == MOVE_DOUBLE ? (side == WHITE ? to + 8 : to - 8) : NO_SQUARE;
    pos.fifty = (captured != EMPTY || moved == PAWN) ? 0 : pos.fifty + 1;
    if (moved == KING) pos.king_square[side] = to;

    if (type == MOVE_EP) {
        // The pawn taken en passant stands behind the target.
        const int victim = side == WHITE ? to + 8 : to - 8;
        remove_piece<true>(victim);
        pos.pawn_material[opp] -= piece_value[PAWN];
        pos.fifty = 0;
    } else if (is_promotion(type)) {
        static constexpr int promoted_type[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
        const int p = promoted_type[type - MOVE_PROMO_Q];
        remove_piece<true>(to);
        put_piece<true>(to, side, p);
        pos.pawn_material[side] -= piece_value[PAWN];
        pos.piece_material[side] += piece_value[p];
    }

    ++pos.ply;
    ++pos.hply;
    pos.side = opp;
    const bool exposed = (mover_in_check || moved == KING || type == MOVE_EP)
                             ? in_check(side)
                             : discovered_attack(pos.king_square[side], from, to, side);
    if (exposed) return take_back_refused();
    finish_key(pos.history[pos.hply - 1]);
    assert(position_ok());
    return 1;
}

}  // namespace

int make_move(int from, int to, int type, int score) { return make_ordinary(from, to, type, score, 1); }

namespace {

// LISTED as for refused.
template <bool LISTED = false>
inline int legal_answer(int from, int to, int type, int mover_in_check) {
    if (mover_in_check || type == MOVE_CASTLE || type == MOVE_EP) {
        if (!make_ordinary<LISTED>(from, to, type, 0, mover_in_check)) return 0;
        take_back();
        return 1;
    }
    // The refusals of make_ordinary, then the one attack the move could open.
    if (refused<LISTED>(from, to, type)) return 0;
    const int side = pos.side;
    if (pos.piece[from] == KING) {
        // The king's target with the king lifted off its square (it may stand on a ray through
        // the target); the piece on the target itself plays no part in the attack test.
        return !attacked_by(to, 1 - side, pos.occupied ^ square_bit(from));
    }
    return discovered_attack(pos.king_square[side], from, to, side) ? 0 : 1;
}

}  // namespace

int legal_knowing_check(int from, int to, int type, int mover_in_check) {
    return legal_answer<true>(from, to, type, mover_in_check);
}

int count_legal(const Move* list, int count, int mover_in_check) {
    const int side = pos.side;
    const int k = pos.king_square[side];
    int legal = 0;
    if (mover_in_check || k < 0 || k > 63 || pos.hply + 1 >= MAX_HISTORY) {
        for (int i = 0; i < count; ++i) legal += legal_answer(list[i].from, list[i].to, list[i].type, mover_in_check);
        return legal;
    }
    // Not in check: a piece other than the king may go anywhere unless it is pinned, and a
    // pinned one only along its line from the king.
    const Bitboard pinned = pinned_pieces(k, side);
    for (int i = 0; i < count; ++i) {
        const int from = list[i].from;
        const int to = list[i].to;
        const int type = list[i].type;
        if (refused(from, to, type)) continue;
        if (type == MOVE_CASTLE || type == MOVE_EP || pos.piece[from] == KING) {
            legal += legal_answer(from, to, type, 0);
            continue;
        }
        if ((pinned >> from) & 1) {
            if (geometry.direction[k][to] != geometry.direction[k][from]) continue;
        }
        ++legal;
    }
    return legal;
}

namespace {

// Squares a non-king piece of the side to move may legally end on: the check's answers, and
// for a pinned piece the ray from the king through it.
inline Bitboard legal_targets_of(int from, int k, Bitboard pinned, Bitboard evasions) {
    if (!((pinned >> from) & 1)) return evasions;
    return evasions & geometry.ray[geometry.direction[k][from]][k];
}

// The counting of legal_move_count; -1 when the position needs the list (no single king of the
// side, a full history, or more pseudo-legal moves than a list holds).
int count_on_bitboards() {
    if (static_cast<unsigned>(pos.side) > 1) return -1;
    const int side = pos.side;
    const int opp = 1 - side;
    const Bitboard* own = pos.piece_bb[side];
    const int k = pos.king_square[side];
    if (pos.hply + 1 >= MAX_HISTORY || static_cast<unsigned>(k) > 63 || own[KING] != square_bit(k)) return -1;
    const int checked = in_check(side);
    const Bitboard occupied = pos.occupied;
    // Targets: empty squares or enemy pieces other than the king (taking a king is refused).
    const Bitboard open = ~pos.color_bb[side] & ~pos.piece_bb[opp][KING];
    const Bitboard evasions = checked ? evasion_targets(k, side) : ~Bitboard{0};
    const Bitboard pinned = pinned_pieces(k, side);
    int legal = 0;
    int pseudo = 0;

    for (Bitboard b = own[KNIGHT]; b;) {
        const int s = pop_first_square(b);
        const Bitboard t = geometry.knight_targets[s] & open;
        pseudo += square_count(t);
        legal += square_count(t & legal_targets_of(s, k, pinned, evasions));
    }
    for (Bitboard b = own[BISHOP] | own[ROOK] | own[QUEEN]; b;) {
        const int s = pop_first_square(b);
        Bitboard reach = 0;
        if (pos.piece[s] != ROOK) reach |= diagonal_attacks(s, occupied);
        if (pos.piece[s] != BISHOP) reach |= straight_attacks(s, occupied);
        const Bitboard t = reach & open;
        pseudo += square_count(t);
        legal += square_count(t & legal_targets_of(s, k, pinned, evasions));
    }
    // Pawns as the generator makes their moves: captures, the push and the double push; a target
    // on the last row stands for four promotions. A pawn on its own last row has no move.
    const Bitboard enemy = pos.color_bb[opp] & ~pos.piece_bb[opp][KING];
    const int forward = side == WHITE ? -8 : 8;
    for (Bitboard b = own[PAWN]; b;) {
        const int s = pop_first_square(b);
        const int row = s >> 3;
        if (side == WHITE ? row == 0 : row == 7) continue;
        Bitboard t = geometry.pawn_attacks[side][s] & enemy;
        const int ahead = s + forward;
        if (!((occupied >> ahead) & 1)) {
            t |= square_bit(ahead);
            if (row == (side == WHITE ? 6 : 1) && !((occupied >> (ahead + forward)) & 1)) t |= square_bit(ahead + forward);
        }
        const Bitboard last_row = side == WHITE ? RANK_8 : RANK_1;
        const Bitboard ok = t & legal_targets_of(s, k, pinned, evasions);
        pseudo += square_count(t & ~last_row) + 4 * square_count(t & last_row);
        legal += square_count(ok & ~last_row) + 4 * square_count(ok & last_row);
    }
    // King steps: the target must not be attacked with the king lifted off its square.
    {
        const Bitboard t = geometry.king_targets[k] & open;
        pseudo += square_count(t);
        for (Bitboard b = t; b;)
            legal += !attacked_by(pop_first_square(b), opp, occupied ^ square_bit(k));
    }
    if (pseudo + 4 > MAX_MOVES) return -1;
    // Castling and en passant as the generator lists them, judged by making them.
    if (pos.castle && variant_has_castling()) {
        const int rights[2][2] = {{CASTLE_BK, CASTLE_BQ}, {CASTLE_WK, CASTLE_WQ}};
        const int targets[2][2] = {{G8, C8}, {G1, C1}};
        for (int i = 0; i < 2; ++i)
            if (pos.castle & rights[side][i]) legal += legal_answer(k, targets[side][i], MOVE_CASTLE, checked);
    }
    const int ep = pos.ep;
    if (ep >= 0 && ep <= 63) {
        const int victim = side == WHITE ? ep + 8 : ep - 8;
        if (victim >= 0 && victim <= 63 && pos.piece[victim] == PAWN && pos.color[victim] == opp) {
            for (Bitboard b = geometry.pawn_attacks[opp][ep] & own[PAWN]; b;)
                legal += legal_answer(pop_first_square(b), ep, MOVE_EP, checked);
        }
    }
    return legal;
}

}  // namespace

int legal_move_count() {
    const int counted = count_on_bitboards();
    if (counted >= 0) return counted;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    return count_legal(list, count, in_check(pos.side));
}

int first_legal_move(Move* first) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    const int checked = in_check(pos.side);
    for (int i = 0; i < count; ++i) {
        if (count_legal(&list[i], 1, checked)) {
            *first = list[i];
            return 1;
        }
    }
    *first = NO_MOVE;
    return 0;
}

int make_move_knowing_check(int from, int to, int type, int score, int mover_in_check) {
    return make_ordinary<true>(from, to, type, score, mover_in_check);
}

void make_null_move() {
    push_record(NO_MOVE.from, NO_MOVE.to, NO_MOVE.type, NO_MOVE.score, EMPTY);
    if (pos.ep != NO_SQUARE) pos.hash ^= zobrist_ep[pos.ep];
    ++pos.hply;
    ++pos.fifty;
    ++pos.ply;
    pos.hash ^= zobrist_side[WHITE] ^ zobrist_side[BLACK];
    pos.side = 1 - pos.side;
    pos.ep = NO_SQUARE;
    assert(position_ok());
}

void undo_null_move() {
    pop_record();
    assert(position_ok());
}

namespace {

// The pieces of a castling of `side` back; out of line, since take_back calls nothing otherwise.
[[gnu::noinline]] void take_back_castle(int from, int to, int side) {
    CastleSquares cs = {ROOK_WK, F1, H1};
    castle_squares(to, cs);
    const int R = pos.castle_rook[cs.rook_index];
    // Both landing squares empty first, then king and rook back on their start squares:
    // right in every overlap of the four squares.
    remove_piece<false>(to);
    remove_piece<false>(cs.rook_target);
    put_piece<false>(from, side, KING);
    put_piece<false>(R, side, ROOK);
    pos.king_square[side] = from;
    assert(position_ok());
}

}  // namespace

void take_back() {
    if (pos.hply <= 0) return;
    const HistoryRecord& r = pop_record();
    const int from = r.move.from;
    const int to = r.move.to;
    // The mover is the colour on `to`, not simply the other side: a front end may have changed
    // the side to move since (xboard's "white" and "black"), and the record's key is the one
    // with the mover to move.
    const int side = pos.color[to];
    pos.side = side;

    if (r.move.type == MOVE_CASTLE) return take_back_castle(from, to, side);

    const int opp = 1 - side;
    move_piece<false>(to, from);
    if (r.captured != EMPTY) {
        put_piece<false>(to, opp, r.captured);
        material_of(r.captured)[opp] += piece_value[r.captured];
    }
    if (pos.piece[from] == KING) pos.king_square[side] = from;
    if (r.move.type == MOVE_EP) {
        put_piece<false>(side == WHITE ? to + 8 : to - 8, opp, PAWN);
        pos.pawn_material[opp] += piece_value[PAWN];
    } else if (is_promotion(r.move.type)) {
        pos.piece_material[side] -= piece_value[pos.piece[from]];
        pos.pawn_material[side] += piece_value[PAWN];
        remove_piece<false>(from);
        put_piece<false>(from, side, PAWN);
    }
    assert(position_ok());
}
