#include "search/level.h"

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "board/attack.h"
#include "board/config.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/mate.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/timecontrol.h"

int bitbases_withheld;

namespace {

// The plan at a few Elo figures; between them the numbers run straight (the node budget
// geometrically), and the top itself is no limit. Measured against stockfish 15.1's UCI_Elo at
// 10+0.1 (tools/levels/calibrate.py, README "Levels"). Near the top a second line costs far
// more strength than its chance is worth: 2000 searches one line on a quarter of the full
// engine's budget.
struct Anchor {
    int elo;
    LevelPlan plan;
};

constexpr Anchor ANCHORS[] = {
    {1350, {6144, 5, 4, 48, 140, 25, 0}},
    {1700, {20480, 7, 3, 26, 90, 40, 0}},
    {2000, {262144, 20, 1, 3, 10, 90, 1}},
    {LEVEL_ELO_TOP, {2097152, 24, 1, 1, 5, 100, 1}},
};

// The pause waits in steps this long, reading the clock and the input between them.
constexpr int PAUSE_STEP_MS = 2;
// A best move this far ahead of the second is plain to see and comes at once; closer
// candidates take up to the whole allotment.
constexpr int PLAIN_MOVE_GAP = 200;
constexpr int QUICKEST_PERCENT = 10;

int between(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

std::uint64_t mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The seed of a process whose seed option is 0.
std::uint64_t drawn_seed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    return seed;
}

// What level_begin changed, for level_end to put back, and the plan it followed.
struct Saved {
    int lines;
    LevelPlan plan;
} saved;

// A mate in one among the root moves the search may play.
int mates_in_one(Move* mate) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        if (root_move_allowed && !root_move_allowed(list[i])) continue;
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        const int mated = in_check(pos.side) && legal_move_count() == 0;
        take_back();
        if (mated) {
            *mate = list[i];
            return 1;
        }
    }
    return 0;
}

bool same_move(const Move& a, const Move& b) { return a.from == b.from && a.to == b.to && a.type == b.type; }

// The candidate to play among the finished lines, by chance weighted by the loss: -1 for the
// searched move (no lines, or a mate to play).
int pick_line(const LevelPlan& plan) {
    const int count = finished_lines() < plan.lines ? finished_lines() : plan.lines;
    if (count < 2) return -1;
    int best = finished_line_score(0);
    for (int i = 1; i < count; ++i)
        if (finished_line_score(i) > best) best = finished_line_score(i);
    // A mate for the engine is played as found.
    if (best > MATE_BOUND) return -1;
    double weight[MAX_LINES];
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const int loss = best - finished_line_score(i);
        weight[i] = loss > plan.max_loss ? 0.0 : std::exp(-static_cast<double>(loss < 0 ? 0 : loss) / plan.temperature);
        total += weight[i];
    }
    double r = level_chance(settings.level_seed, pos.hash, pos.hply) * total;
    for (int i = 0; i < count; ++i) {
        if (weight[i] == 0.0) continue;
        if (r < weight[i]) return i;
        r -= weight[i];
    }
    return 0;
}

// How hard the choice was, 0 to 100: a single reply or a plain best move is easy, candidates
// close together are hard.
int difficulty(int legal) {
    if (legal <= 1 || finished_lines() < 2) return legal <= 1 ? 0 : 50;
    int gap = finished_line_score(0) - finished_line_score(1);
    if (gap < 0) gap = 0;
    if (gap > PLAIN_MOVE_GAP) gap = PLAIN_MOVE_GAP;
    return 100 - 100 * gap / PLAIN_MOVE_GAP;
}

// The engine's own move under a clock: ready no sooner than a person would be, the level's
// share of the allotment for a hard choice, a tenth of it for an easy one. Input (and the hard
// limit) ends the pause as it ends a search.
void pause(int legal) {
    if (search_limits.mode != MODE_THINK || search_limits.soft >= NO_TIME_LIMIT || stopped_by_input) return;
    const int share = search_limits.soft;  // already the level's share: level_begin cut it
    const long long wanted =
        static_cast<long long>(share) * (QUICKEST_PERCENT + (100 - QUICKEST_PERCENT) * difficulty(legal) / 100) / 100;
    // The node budget has usually stopped the search: only input and the hard limit end the pause.
    const long long budget = search_limits.nodes;
    search_limits.nodes = 0;
    stop_flag = 0;
    while (!stop_flag && clock_elapsed(start_time) < wanted) {
        check_time(-MATE);
        if (stop_flag) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_STEP_MS));
    }
    search_limits.nodes = budget;
}

}  // namespace

LevelPlan level_plan(int elo) {
    constexpr int last = sizeof ANCHORS / sizeof ANCHORS[0] - 1;
    if (elo < ANCHORS[0].elo) elo = ANCHORS[0].elo;
    if (elo >= LEVEL_ELO_TOP) elo = LEVEL_ELO_TOP - 1;
    int k = 0;
    while (k + 1 < last && elo >= ANCHORS[k + 1].elo) ++k;
    const LevelPlan& a = ANCHORS[k].plan;
    const LevelPlan& b = ANCHORS[k + 1].plan;
    const double t = static_cast<double>(elo - ANCHORS[k].elo) / (ANCHORS[k + 1].elo - ANCHORS[k].elo);
    LevelPlan p;
    const double budget = a.nodes * std::pow(static_cast<double>(b.nodes) / a.nodes, t);
    // Whole poll intervals: the budget is met at a poll, on the node.
    p.nodes = std::llround(budget / POLL_NODES_ENDGAME) * POLL_NODES_ENDGAME;
    p.depth = between(a.depth, b.depth, t);
    p.lines = t < 0.5 ? a.lines : b.lines;
    p.temperature = between(a.temperature, b.temperature, t);
    p.max_loss = between(a.max_loss, b.max_loss, t);
    p.time_percent = between(a.time_percent, b.time_percent, t);
    p.bitbases = elo >= LEVEL_BITBASE_ELO;
    return p;
}

namespace {

bool level_applies(const SearchLimits& l) {
    return settings.limit_strength && settings.elo < LEVEL_ELO_TOP && l.mode != MODE_ANALYZE && !l.analysis;
}

}  // namespace

bool level_in_force() { return level_applies(search_limits); }

SearchLimits level_limits(const SearchLimits& given) {
    SearchLimits l = given;
    if (!level_applies(l)) return l;
    const LevelPlan plan = level_plan(settings.elo);
    if (l.nodes == 0 || l.nodes > plan.nodes) l.nodes = plan.nodes;
    if (l.depth > plan.depth) l.depth = plan.depth;
    if (l.soft < NO_TIME_LIMIT) {
        l.soft = static_cast<int>(static_cast<long long>(l.soft) * plan.time_percent / 100);
        if (l.extend > l.soft) l.extend = l.soft;
        if (l.hard / 2 > l.soft) l.hard = 2 * l.soft;
    }
    return l;
}

double level_chance(std::uint64_t seed, std::uint64_t position_key, int hply) {
    const std::uint64_t s = seed ? seed : drawn_seed();
    const std::uint64_t z = mix(mix(s) ^ position_key ^ (static_cast<std::uint64_t>(hply) << 48));
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void level_begin() {
    const LevelPlan plan = level_plan(settings.elo);
    saved = {multipv_lines, plan};
    search_limits = level_limits(search_limits);
    if (multipv_lines < plan.lines) multipv_lines = plan.lines;
    bitbases_withheld = !plan.bitbases;
}

Move level_end(const Move& searched) {
    const LevelPlan& plan = saved.plan;
    Move move = searched;
    Move mate;
    const int legal = legal_move_count();
    if (mates_in_one(&mate)) {
        if (!same_move(mate, searched)) {
            pv[0][0] = mate;
            pv_length[0] = 1;
        }
        move = mate;
    } else {
        const int chosen = pick_line(plan);
        if (chosen > 0) {
            row_from_finished_line(chosen);
            move = finished_line_move(chosen);
        }
    }
    pause(legal);
    multipv_lines = saved.lines;
    bitbases_withheld = 0;
    return move;
}
