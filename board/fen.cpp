#include "board/fen.h"
void setup_position(const char*) {}
void register_setup_reset(void (*)()) {}
int compact_from_fen(const char*, char*, std::size_t, int*) { return 0; }
