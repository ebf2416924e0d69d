// Colour symmetry: a position and its mirror image (ranks flipped, colours, side to move,
// castling and en passant swapped) evaluate alike, in every phase and through every rule.
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "test_eval_support.h"

namespace {

// A FEN carries no root material, so the material at the start of the walk travels beside the two
// texts; whoever evaluates the mirror has to swap its colours.
struct Sample {
    std::string fen, mirror;
    int root_pawns[2], root_pieces[2];  // root material of the original, by colour
};

// Deterministic walks through legal moves, preferring captures so that the walks reach the
// blend and the endgame.
std::vector<Sample> collect_samples() {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
        "2r2rk1/1b3ppp/p3pn2/1p6/3NP3/1BN5/PPP2PPP/3R1RK1 b - -",
        "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - -",
        "8/3b1k2/1p3p2/p1p2P2/P1P5/1P1B4/5K2/8 w - -",
        "4k3/1pp2ppp/8/8/8/8/PPP2PPP/4K3 b - -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "6k1/5ppp/8/8/8/8/1B3PPP/6K1 w - -",
        "3r2k1/5ppp/8/8/2n5/8/5PPP/3R2K1 w - -",
    };
    std::vector<Sample> out;
    unsigned seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the walks repeat from run to run. The result
        // is bits 16 to 30, a number from 0 to 32767, because the low bits of such a generator
        // repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (const char* start : starts) {
        // The seed runs on from walk to walk, so the twelve walks from one start draw different
        // numbers.
        for (int walk = 0; walk < 12; ++walk) {
            eval_setup(start);
            int root_pawns[2] = {pos.pawn_material[0], pos.pawn_material[1]};
            int root_pieces[2] = {pos.piece_material[0], pos.piece_material[1]};
            for (int ply = 0; ply < 80; ++ply) {
                out.push_back({position_fen(false), position_fen(true), {root_pawns[0], root_pawns[1]},
                               {root_pieces[0], root_pieces[1]}});
                Move list[MAX_MOVES];
                int n = generate_moves(list);
                // Legal moves, captures first.
                Move legal[MAX_MOVES];
                int legal_count = 0, captures = 0;
                for (int i = 0; i < n; ++i) {
                    const Move& m = list[i];
                    if (!make_move(m.from, m.to, m.type, m.score)) continue;
                    // The captured piece has to be read from the history before take_back() undoes
                    // the move.
                    bool capture = pos.history[pos.hply - 1].captured != EMPTY;
                    take_back();
                    if (capture) {
                        // Keeps captures in front without sorting: the first quiet move goes to
                        // the end and the capture takes its slot. With quiet moves A and B listed,
                        // capture X turns A B into X B A.
                        legal[legal_count++] = legal[captures];
                        legal[captures++] = m;
                    } else {
                        legal[legal_count++] = m;
                    }
                }
                if (legal_count == 0) break;
                // About two draws in three pick among the captures alone; otherwise the choice is
                // over the whole list, captures included.
                bool take = captures > 0 && next() % 3 != 0;
                const Move& m = take ? legal[next() % captures] : legal[next() % legal_count];
                make_move(m.from, m.to, m.type, m.score);
            }
        }
    }
    return out;
}

// eval_setup() zeroes the root material, so the sample's values go in after it and before the
// evaluation.
int evaluate_sample(const std::string& fen, const int pawns[2], const int pieces[2]) {
    eval_setup(fen.c_str());
    for (int c = 0; c < 2; ++c) {
        root_pawn_material[c] = pawns[c];
        root_piece_material[c] = pieces[c];
    }
    return eval_full();
}

}  // namespace

TEST(EvalSymmetry, MirroredPositionsEvaluateAlike) {
    std::vector<Sample> samples = collect_samples();
    ASSERT_GT(samples.size(), 5000u);
    int phases[3] = {0, 0, 0}, early_exits = 0, failures = 0;
    for (const Sample& s : samples) {
        int a = evaluate_sample(s.fen, s.root_pawns, s.root_pieces);
        // Has to run while the original is still on the board; the mirror's set-up below replaces
        // it.
        EvalTrace t = eval_trace();
        ++phases[t.phase];
        if (t.exit != EXIT_FULL) ++early_exits;
        int mirrored_pawns[2] = {s.root_pawns[1], s.root_pawns[0]};
        int mirrored_pieces[2] = {s.root_pieces[1], s.root_pieces[0]};
        int b = evaluate_sample(s.mirror, mirrored_pawns, mirrored_pieces);
        // Each mismatch is counted, but only the first ten are written out.
        if (a != b && ++failures <= 10) ADD_FAILURE() << s.fen << " gives " << a << ", " << s.mirror << " gives " << b;
    }
    EXPECT_EQ(failures, 0);
    // The walks must have reached every phase and some of the endgame rules.
    EXPECT_GT(phases[PHASE_MIDDLEGAME], 100);
    EXPECT_GT(phases[PHASE_BLEND], 100);
    EXPECT_GT(phases[PHASE_ENDGAME], 100);
    EXPECT_GT(early_exits, 10);
}
