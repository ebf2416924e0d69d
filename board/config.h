// The engine's configuration values. The front end's settings loader fills them at start-up and
// the protocols' options change them (frontend/options.h); every subsystem reads them.
#pragma once

#include <cstdint>

constexpr int SETTING_TEXT_SIZE = 256;
// The range of the level's Elo (search/level.h): stockfish 15.1's UCI_Elo figures at 10+0.1. The
// top is the engine's full strength: no limit at all.
constexpr int LEVEL_ELO_MIN = 1350;
constexpr int LEVEL_ELO_TOP = 2080;

struct EngineSettings {
    char ownbook[SETTING_TEXT_SIZE];
    int use_book;  // derived at start-up: ownbook is "on"
    char mainbook[SETTING_TEXT_SIZE];
    char tourbook[SETTING_TEXT_SIZE];
    std::uint32_t hash_entries;
    std::uint32_t ecache_entries;
    char egbb_path[SETTING_TEXT_SIZE];
    int egbb_men;
    int egbb_cache_size;  // megabytes
    int egbb_load_type;
    char castling_notation[SETTING_TEXT_SIZE];
    char polybook[SETTING_TEXT_SIZE];  // Polyglot book file; asked before the Rebel books
    char polybest[SETTING_TEXT_SIZE];  // "on": always the heaviest Polyglot move
    int threads;                       // search threads the protocols start with
    int limit_strength;                // 1: play at the level of elo (search/level.h)
    int elo;                           // the level's Elo figure
    int level_seed;                    // the level's chance; 0: a new one each run
};

// Process-wide settings; hold the defaults until the settings loader runs.
extern EngineSettings settings;
