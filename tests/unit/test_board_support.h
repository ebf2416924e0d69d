// Helpers shared by the board tests: set-up from an ordinary FEN and whole-position snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "board/config.h"
#include "board/fen.h"
#include "board/position.h"
#include "test_start.h"

namespace board_test {

// The settings the program starts with: they are constant-initialised, so they hold the
// defaults before any code runs, and are copied here before any test changes them.
inline const EngineSettings built_in_settings = settings;
inline void reset_settings() { settings = built_in_settings; }

// Keys are needed by every set-up: the program's start-up, once.
inline void ensure_keys() {
    static bool started = false;
    if (!started) started = start_test_engine();
}

inline void set_variant(const char* variant, const char* notation = "OO") {
    std::strcpy(pos.variant, variant);
    std::strcpy(settings.castling_notation, notation);
}

// Sets up an ordinary FEN; file letters in the castling field mean Chess960 in "HAha" notation,
// otherwise the variant given (default "normal"). Fails the test on unusable text.
inline void setup_fen(const char* fen, const char* variant = "normal") {
    ensure_keys();
    char compact[128];
    int file_letters = 0;
    ASSERT_EQ(compact_from_fen(fen, compact, sizeof compact, &file_letters), 1) << fen;
    if (file_letters)
        set_variant("fischerandom", "HAha");
    else
        set_variant(variant, "OO");
    setup_position(compact);
    pos.ply = 0;
}

inline void setup_compact(const char* text, const char* variant = "normal", const char* notation = "OO") {
    ensure_keys();
    set_variant(variant, notation);
    setup_position(text);
    pos.ply = 0;
}

// Everything of the Position that a make/take back pair must restore: every field before the
// history (compared byte for byte, padding included: Position has none), the history records
// below hply (the record at hply may hold a refused move's trace) and the variant.
struct Snapshot {
    unsigned char fields[offsetof(Position, history)];
    std::vector<HistoryRecord> history;
    std::string variant;
};

inline Snapshot snapshot() {
    Snapshot s;
    std::memcpy(s.fields, &pos, sizeof s.fields);
    s.history.assign(pos.history, pos.history + pos.hply);
    s.variant = pos.variant;
    return s;
}

inline bool same_position(const Snapshot& s) {
    if (std::memcmp(s.fields, &pos, sizeof s.fields) != 0) return false;
    if (static_cast<int>(s.history.size()) != pos.hply) return false;
    if (pos.hply && std::memcmp(s.history.data(), pos.history, sizeof(HistoryRecord) * pos.hply) != 0) return false;
    return s.variant == pos.variant;
}

inline int square(const char* name) { return square_from_text(name[0], name[1]); }

}  // namespace board_test
