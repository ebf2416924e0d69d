// Attack detection straight on the square arrays.
#pragma once

// 1 when sq is attacked by a piece of colour 1 - s (pins ignored).
int attacked(int sq, int s);

// 1 when the king of colour s is attacked.
int in_check(int s);
