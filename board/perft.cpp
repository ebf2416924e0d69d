#include "board/perft.h"
std::uint64_t perft(int) { return 0; }
