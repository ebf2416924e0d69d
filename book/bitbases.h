// The interface to the external endgame bitbase library.
#pragma once

constexpr int EGBB_NOT_FOUND = 99999;

extern int bitbases_loaded;

void load_bitbases();
// 1 and the library's score (side to move's view) when the library knows the position, else 0.
int probe_bitbases(int* score);
// 1 when the platform reports success.
int unload_bitbases();
