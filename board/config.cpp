#include "board/config.h"

#include <cstring>

EngineSettings settings;

void reset_settings() {
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.ownbook, "on");
    settings.use_book = 1;
    settings.hash_entries = 838860;   // 32 MB of 40-byte entries
    settings.ecache_entries = 262144; // 4 MB of 16-byte entries
    std::strcpy(settings.egbb_path, "./egbb/");
    settings.egbb_men = 5;
    settings.egbb_cache_size = 32;
    settings.egbb_load_type = 0;
    std::strcpy(settings.castling_notation, "OO");
}

namespace {
// Defaults are in place from program start, before any code runs.
struct DefaultSettings {
    DefaultSettings() { reset_settings(); }
} default_settings;
}  // namespace
