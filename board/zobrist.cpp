/*
 * Builds the position key by XOR of table entries that an additive generator fills. Each draw
 * advances one shared ring, so the tables depend on the order in which they are filled. The tables
 * must be filled before position_key gives useful keys.
 */
#include "board/zobrist.h"

HashKey zobrist_piece[2][6][64];
HashKey zobrist_side[2];
HashKey zobrist_ep[64];
HashKey zobrist_castle[16];

namespace {

// Knuth's additive generator x(n) = x(n-24) + x(n-55) mod 2^32, started from fixed words so
// that every run and both platforms draw the same keys.
constexpr std::uint32_t SEED_WORDS[55] = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u, 3253082284u, 3489895018u,
    387949491u,  2597396737u, 1981903553u, 3160251843u, 129444464u,  1851443344u, 4156445905u,
    224604922u,  1455067070u, 3953493484u, 1460937157u, 2528362617u, 317430674u,  3229354360u,
    117491133u,  832845075u,  1961600170u, 1321557429u, 747750121u,  545747446u,  810476036u,
    503334515u,  4088144633u, 2824216555u, 3738252341u, 3493754131u, 3672533954u, 29494241u,
    1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u, 2957984897u, 4078668503u,
    2262661702u, 65478801u,   2527208841u, 1960622036u, 315685891u,  1196037864u, 804614524u,
    1421733266u, 2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u,
};

std::uint32_t ring[55];
int ring_j = 0;
int ring_k = 0;
bool ring_started = false;

}  // namespace

std::uint32_t random32() {
    if (!ring_started) {
        for (int i = 0; i < 55; ++i) ring[i] = SEED_WORDS[i];
        ring_j = 23;
        ring_k = 54;
        ring_started = true;
    }
    // Time runs downwards through the ring: slot 54 starts as the oldest word, x(n-55), and slot
    // 23 as x(n-24). The sum overwrites the oldest word, and unsigned overflow supplies the mod
    // 2^32.
    ring[ring_k] += ring[ring_j];
    std::uint32_t value = ring[ring_k];
    if (--ring_j < 0) ring_j = 54;
    if (--ring_k < 0) ring_k = 54;
    return value;
}

void restart_random32() { ring_started = false; }

HashKey random64() {
    // Two statements fix the order of the draws; inside one expression it would be unspecified.
    HashKey high = random32();
    HashKey low = random32();
    return (high << 32) | low;
}

void fill_zobrist_tables() {
    // A second fill (tests, re-initialisation) must give the same keys as the first.
    restart_random32();
    for (int c = BLACK; c <= WHITE; ++c)
        for (int p = PAWN; p <= KING; ++p)
            for (int sq = 0; sq < 64; ++sq) zobrist_piece[c][p][sq] = random64();
    // White is drawn before Black here, unlike in the piece loop. Swapping these lines changes the
    // keys.
    zobrist_side[WHITE] = random64();
    zobrist_side[BLACK] = random64();
    for (int sq = 0; sq < 64; ++sq) zobrist_ep[sq] = random64();
    for (int rights = 0; rights < 16; ++rights) zobrist_castle[rights] = random64();
}

HashKey position_key() {
    HashKey key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (pos.color[sq] != EMPTY) key ^= zobrist_piece[pos.color[sq]][pos.piece[sq]][sq];
    key ^= zobrist_side[pos.side];
    // The square counts whenever it is set, even if no pawn can capture there; polyglot_key is
    // stricter.
    if (pos.ep != NO_SQUARE) key ^= zobrist_ep[pos.ep];
    key ^= zobrist_castle[pos.castle];
    return key;
}
