#include "board/zobrist.h"
HashKey zobrist_piece[2][6][64];
HashKey zobrist_side[2];
HashKey zobrist_ep[64];
HashKey zobrist_castle[16];
std::uint32_t random32() { return 0; }
HashKey random64() { return 0; }
void fill_zobrist_tables() {}
HashKey position_key() { return 0; }
