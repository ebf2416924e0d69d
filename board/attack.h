// Attack detection straight on the square arrays.
#pragma once

// 1 when sq is attacked by a piece of colour 1 - s (pins ignored).
int attacked(int sq, int s);

// 1 when the king of colour s is attacked.
int in_check(int s);

// Step from the first square towards the second along a rank, file or diagonal; 0 when the two
// are not on one line (or are the same square). Built at compile time.
struct LineSteps {
    signed char step[64][64];
};
extern const LineSteps line_steps;

int discovered_attack_along(int k, int from, int to, int s);

// 1 when a rook, bishop or queen of colour 1 - s attacks the square k along the line from k
// through `from`, with `from` empty and `to` blocked (as once a piece has moved from `from` to
// `to`; before or after the move). 0 when `from` is not on a line with k. This is the only
// attack a move can open on its own king when the king is neither in check nor moving.
inline int discovered_attack(int k, int from, int to, int s) {
    if (k < 0 || k > 63 || line_steps.step[k][from] == 0) return 0;
    return discovered_attack_along(k, from, to, s);
}
