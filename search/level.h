// Levels for people: the engine below its own strength, chosen as an Elo figure (UCI_Elo with
// UCI_LimitStrength). A level searches fewer nodes to a shallower depth, then picks among its
// best few root moves, by chance, one whose loss against the best is small enough for the level;
// its move comes after a pause that follows how hard the choice was. think applies it; the front
// ends only pass the settings (board/config.h: limit_strength, elo, level_seed).
#pragma once

#include <cstdint>

#include "board/config.h"
#include "board/position.h"
#include "search/timecontrol.h"

// The range of UCI_Elo, LEVEL_ELO_MIN to LEVEL_ELO_TOP, is in board/config.h beside the setting.
// A limited level probes the bitbases from this Elo on; below it plays endings by its search.
constexpr int LEVEL_BITBASE_ELO = 2000;

// What a level does, for one Elo figure.
struct LevelPlan {
    long long nodes;   // node budget of a move, a multiple of the endgame poll interval
    int depth;         // deepest iteration
    int lines;         // root moves searched as candidates (MultiPV)
    int temperature;   // centipawns: a candidate losing this much against the best is e times less likely
    int max_loss;      // centipawns: a candidate losing more is never played
    int time_percent;  // share of the clock's allotment a move may take, pause included
    int bitbases;      // 1: the bitbases are probed
};

// The plan of an Elo figure, clamped into [LEVEL_ELO_MIN, LEVEL_ELO_TOP).
LevelPlan level_plan(int elo);

// Whether the coming think plays at a level: the strength is limited below the top, and the
// search is no analysis (analysis is always at full strength).
bool level_in_force();

// The limits capped by the level's plan when a level applies to them (as level_in_force says of
// search_limits), else unchanged: nodes and depth, and the times cut to the plan's share. A GUI's
// "ponderhit" takes the clock's limits through it, so that the level holds past it.
SearchLimits level_limits(const SearchLimits& given);

// Set while a level's search runs below LEVEL_BITBASE_ELO: the search leaves the bitbases alone.
extern int bitbases_withheld;

// think's two steps. level_begin, before the search is prepared: the limits capped by the plan,
// the candidate lines set. level_end, after the search, with its move: the move to play (a mate
// in one whenever there is one, else the chance pick among the candidates, whose line then fills
// pv row 0), after the pause; the lines and the bitbases are as they were before level_begin.
void level_begin();
Move level_end(const Move& searched);

// The chance of a pick: a number in [0, 1) from the seed (0: one drawn as the process started)
// and the position, so that one seed gives one game again.
double level_chance(std::uint64_t seed, std::uint64_t position_key, int hply);
