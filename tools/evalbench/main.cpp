// evalbench [seconds]: full evaluations per second over fixed middlegame positions. Every call
// gets a key of its own, so the cache is probed and written but never answers.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/startup.h"

namespace {

// The entries stop after the en passant field, with no move counters, and each is converted by
// compact_from_fen before it is set up.
const char* const positions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -",
    "r1bq1rk1/1p2bppp/p1n1pn2/3p4/3P1B2/2NBPN2/PP3PPP/R2Q1RK1 b - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - -",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -",
};
constexpr int POSITION_COUNT = sizeof positions / sizeof positions[0];

// The steady clock cannot jump when the system time is changed, so an interval is never negative.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? std::atof(argv[1]) : 3.0;
    // atof gives 0 for text that is no number, so "abc" runs for 3 seconds, just as a negative
    // limit does.
    if (limit <= 0) limit = 3.0;
    if (!start_engine()) {
        std::printf("no memory for the tables\n");
        return 1;
    }
    lazy_eval_allowed = 0;

    long long evaluations = 0;
    long long checksum = 0;
    double elapsed = 0;
    auto start = std::chrono::steady_clock::now();
    HashKey salt = 0;
    // The time is checked only after a full pass, so each position weighs the same; 8 positions of
    // 10000 calls make 80000 evaluations the smallest run.
    while (elapsed < limit) {
        for (const char* fen : positions) {
            char compact[256];
            int file_letters = 0;
            if (!compact_from_fen(fen, compact, sizeof compact, &file_letters)) return 1;
            setup_position(compact);
            HashKey key = pos.hash;
            for (int i = 0; i < 10000; ++i) {
                // The salt runs on across positions and passes. Its multiplier is odd, so
                // different salts give different products modulo 2^64 and a position's later
                // passes do not repeat its earlier keys.
                pos.hash = key ^ (++salt * 0x9e3779b97f4a7c15ULL);
                // Summing the scores for the final print keeps the calls from being optimised
                // away; the sum grows with the number of passes, so it is comparable only between
                // runs with equal evaluation counts.
                checksum += evaluate(-MATE, MATE);
            }
            pos.hash = key;
            evaluations += 10000;
        }
        elapsed = seconds_since(start);
    }
    // The rate divides by the time measured after the last pass, not by the limit, so overshoot
    // does not distort it.
    std::printf("%lld evaluations of %d middlegame positions in %.2f s: %.0f per second (checksum %lld)\n",
                evaluations, POSITION_COUNT, elapsed, evaluations / elapsed, checksum);
    shutdown_engine();
    return 0;
}
