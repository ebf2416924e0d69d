#include "board/config.h"

namespace {
// Constant-initialised, so the defaults hold before any code runs.
constexpr EngineSettings default_settings = {
    "on",     // ownbook
    1,        // use_book
    "",       // mainbook
    "",       // tourbook
    838860,   // hash_entries: 32 MB of 40-byte entries
    262144,   // ecache_entries: 4 MB of 16-byte entries
    "./egbb/",
    5,        // egbb_men
    32,       // egbb_cache_size, megabytes
    0,        // egbb_load_type
    "OO",     // castling_notation
    "",       // polybook
    "off",    // polybest
    1,        // threads
    0,        // limit_strength
    LEVEL_ELO_TOP,  // elo: full strength
    0,        // level_seed
};
}  // namespace

EngineSettings settings = default_settings;
