#include "board/attack.h"

#include "board/position.h"

namespace {

// An attacker's piece of type t on square sq.
inline bool holds(int sq, int a, int t) { return pos.color[sq] == a && pos.piece[sq] == t; }

// Slider walk after an empty first square: the first piece met decides.
inline bool slider_behind(int sq, int step, int a, int straight_or_diagonal, int f_stop) {
    // f_stop: the file the next square must not be on (-1 for vertical steps).
    for (;;) {
        int next = sq + step;
        if (next < 0 || next > 63 || (next & 7) == f_stop) return false;
        sq = next;
        if (pos.color[sq] == EMPTY) continue;
        return pos.color[sq] == a && (pos.piece[sq] == straight_or_diagonal || pos.piece[sq] == QUEEN);
    }
}

// One ray: the first square may also hold a king (and, on diagonals, a pawn of the right colour).
// Without sliders of the ray's kind the squares behind an empty first one are not walked.
inline bool ray(int sq, int step, int a, int slider, int f_stop, int pawn_colour, bool sliders) {
    int next = sq + step;
    if (next < 0 || next > 63 || (next & 7) == f_stop) return false;
    int c = pos.color[next];
    if (c == EMPTY) return sliders && slider_behind(next, step, a, slider, f_stop);
    if (c != a) return false;
    int p = pos.piece[next];
    return p == slider || p == QUEEN || p == KING || (p == PAWN && pawn_colour == a);
}

constexpr LineSteps make_line_steps() {
    LineSteps t{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int dr = (b >> 3) - (a >> 3);
            const int df = (b & 7) - (a & 7);
            if ((dr == 0 && df == 0) || (dr != 0 && df != 0 && dr != df && dr != -df)) continue;
            const int sr = (dr > 0) - (dr < 0);
            const int sf = (df > 0) - (df < 0);
            t.step[a][b] = static_cast<signed char>(sr * 8 + sf);
        }
    return t;
}

}  // namespace

constinit const LineSteps line_steps = make_line_steps();

int attacked(int sq, int s) {
    // The piece counts only let whole groups of tests be skipped; the answer is the board's.
    const int a = 1 - s;
    if (static_cast<unsigned>(sq) > 63 || static_cast<unsigned>(a) > 1) return 0;
    const int f = sq & 7;
    const int r = sq >> 3;

    const int* count = pos.piece_count[a];

    // Knights.
    if (count[KNIGHT]) {
        if (f > 0 && r > 1 && holds(sq - 17, a, KNIGHT)) return 1;
        if (f < 7 && r > 1 && holds(sq - 15, a, KNIGHT)) return 1;
        if (f > 1 && r > 0 && holds(sq - 10, a, KNIGHT)) return 1;
        if (f < 6 && r > 0 && holds(sq - 6, a, KNIGHT)) return 1;
        if (f > 1 && r < 7 && holds(sq + 6, a, KNIGHT)) return 1;
        if (f < 6 && r < 7 && holds(sq + 10, a, KNIGHT)) return 1;
        if (f > 0 && r < 6 && holds(sq + 15, a, KNIGHT)) return 1;
        if (f < 7 && r < 6 && holds(sq + 17, a, KNIGHT)) return 1;
    }

    // Straight rays: towards rank 1, the a-file, the h-file, rank 8. A horizontal step that
    // wraps lands on the other edge's file, which ends the ray.
    const bool straight = count[ROOK] + count[QUEEN] > 0;
    if (ray(sq, 8, a, ROOK, -1, EMPTY, straight)) return 1;
    if (ray(sq, -1, a, ROOK, 7, EMPTY, straight)) return 1;
    if (ray(sq, 1, a, ROOK, 0, EMPTY, straight)) return 1;
    if (ray(sq, -8, a, ROOK, -1, EMPTY, straight)) return 1;

    // Diagonals: a white pawn attacks from the +9/+7 squares, a black one from -9/-7.
    const bool diagonal = count[BISHOP] + count[QUEEN] > 0;
    if (ray(sq, 9, a, BISHOP, 0, WHITE, diagonal)) return 1;
    if (ray(sq, 7, a, BISHOP, 7, WHITE, diagonal)) return 1;
    if (ray(sq, -9, a, BISHOP, 7, BLACK, diagonal)) return 1;
    if (ray(sq, -7, a, BISHOP, 0, BLACK, diagonal)) return 1;
    return 0;
}

int in_check(int s) {
    int k = pos.king_square[s];
    // A set-up without this king has nothing to be in check.
    if (k < 0 || k > 63) return 0;
    return attacked(k, s);
}

int discovered_attack_along(int k, int from, int to, int s) {
    const int step = line_steps.step[k][from];
    const int slider = (step == 1 || step == -1 || step == 8 || step == -8) ? ROOK : BISHOP;
    const int a = 1 - s;
    for (int sq = k + step;; sq += step) {
        if (sq == to) return 0;
        const int c = pos.color[sq];
        if (c != EMPTY && sq != from) return c == a && (pos.piece[sq] == slider || pos.piece[sq] == QUEEN);
        const int next = sq + step;
        const int file_step = (next & 7) - (sq & 7);
        if (next < 0 || next > 63 || file_step > 1 || file_step < -1) return 0;
    }
}
