/*
 * Prints a readable breakdown of the static evaluation of the current position to stdout. The
 * report evaluates once with a trace, then picks the table by the phase that trace recorded: one
 * full-size column per colour, or both halves plus the full part when blended. It temporarily
 * changes the search's global evaluation settings, so they are saved before the evaluation and put
 * back after printing.
 */
#include "eval/report.h"

#include <cstdio>
#include <initializer_list>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "eval/trace.h"

namespace {

// Indexed by group number, so the order must follow the group constants.
constexpr const char* group_names[GROUP_COUNT] = {
    "material", "piece-square tables", "pawns", "king", "pieces", "endgame rules", "tempo and trade-down",
};

constexpr const char* phase_names[3] = {"middlegame", "blend", "endgame"};

void print_exact(const EvalTrace& t) {
    for (int g = 0; g < GROUP_COUNT; ++g)
        std::printf("%-21s white %6d black %6d\n", group_names[g], t.part[ACC_FULL][g][WHITE],
                    t.part[ACC_FULL][g][BLACK]);
}

// A blend truncates each colour's weighted sum once, so the groups show both halves and the
// full-size part; the "blend" line gives the exact weighted totals.
void print_blend(const EvalTrace& t) {
    // The two weights add up to MG_LIMIT - EG_LIMIT: material one above EG_LIMIT gives the
    // middlegame weight 1 and the endgame the rest.
    int eg_weight = MG_LIMIT - t.material, mg_weight = t.material - EG_LIMIT;
    std::printf("weights               middlegame %d endgame %d of %d\n", mg_weight, eg_weight, BLEND_RANGE);
    for (int g = 0; g < GROUP_COUNT; ++g)
        std::printf("%-21s white mg %6d eg %6d full %6d  black mg %6d eg %6d full %6d\n", group_names[g],
                    t.part[ACC_MG][g][WHITE], t.part[ACC_EG][g][WHITE], t.part[ACC_FULL][g][WHITE],
                    t.part[ACC_MG][g][BLACK], t.part[ACC_EG][g][BLACK], t.part[ACC_FULL][g][BLACK]);
    std::printf("%-21s white %6d black %6d\n", "blend", t.blended[WHITE], t.blended[BLACK]);
}

}  // namespace

void print_eval_report() {
    // The report must not disturb what the search set up for its own evaluations.
    int saved_lazy = lazy_eval_allowed;
    // Listed Black first because the restoring loop indexes by colour, which needs BLACK to be 0
    // and WHITE 1.
    int saved_pawns[2] = {root_pawn_material[BLACK], root_pawn_material[WHITE]};
    int saved_pieces[2] = {root_piece_material[BLACK], root_piece_material[WHITE]};
    lazy_eval_allowed = 0;
    // With the root material equal to the current material, trade_down finds nothing exchanged and
    // adds 0.
    for (int c : {BLACK, WHITE}) {
        root_pawn_material[c] = pos.pawn_material[c];
        root_piece_material[c] = pos.piece_material[c];
    }

    EvalTrace t;
    int score = evaluate_traced(t);
    std::printf("eval %d %s\n", score, phase_names[t.phase]);
    // A material draw prints no group table, only this line.
    if (t.exit == EXIT_MATERIAL_DRAW) {
        std::printf("%-21s drawn material\n", group_names[GROUP_ENDGAME]);
    } else {
        if (t.phase == PHASE_BLEND) print_blend(t);
        else print_exact(t);
        if (t.exit == EXIT_BISHOP_ENDING)
            std::printf("%-21s bishop ending: side to move's lead x %d pawns / %d\n", group_names[GROUP_ENDGAME],
                        t.pawns, t.bishop_divisor);
        else if (t.exit == EXIT_ROOK_DRAW)
            std::printf("%-21s rook ending drawn\n", group_names[GROUP_ENDGAME]);
    }
    // Pushes the report out at once, even when stdout is a buffered pipe.
    std::fflush(stdout);

    lazy_eval_allowed = saved_lazy;
    for (int c : {BLACK, WHITE}) {
        root_pawn_material[c] = saved_pawns[c];
        root_piece_material[c] = saved_pieces[c];
    }
}
