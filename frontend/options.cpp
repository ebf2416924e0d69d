/*
 * Connects option names to the settings behind them through one table, engine_options, whose rows
 * hold pointers into live storage and small handler functions. A protocol value passes through
 * find_option, then read_option_value, which only parses it, then set_option, which stores or acts
 * on it. The ini reader uses the same rows through find_ini_option but writes the settings itself.
 * Costly loads are only flagged in books_due and bitbases_due, and apply_due_loads must run
 * afterwards for them to happen.
 */
#include "frontend/options.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/config.h"
#include "frontend/numbers.h"
#include "frontend/operations.h"
#include "frontend/settings.h"
#include "frontend/uci_session.h"
#include "search/engine.h"

// Zero-initialised, so Ponder reads as off until set_option writes through its row's number
// pointer.
int ponder_option;

namespace {

// The bitbase library: the men it answers, its cache in MB, its load types.
constexpr int BITBASE_MEN_MIN = 3;
constexpr int BITBASE_MEN_MAX = 5;
// The ini bound of this row is 0, so the file may hold 0 while a protocol's 0 is raised to 1.
constexpr int BITBASE_CACHE_MIN_MB = 1;
constexpr int BITBASE_CACHE_MAX_MB = 1024;
constexpr int LOAD_TYPE_MAX = 3;

// Both flags start at 0 and stay set until apply_due_loads, so several changed paths or sizes cost
// one load.
int books_due;
int bitbases_due;

// Only records the entry count and allocates nothing. The ini reader comes through here before the
// table exists; a protocol's value goes to resize_hash instead.
void put_hash_mb(int mb) { settings.hash_entries = hash_entries_from_mb(mb); }

int ecache_mb() {
    // Widened before multiplying: a table near 4095 MB is about 4.29 billion bytes, more than a
    // signed 32-bit int holds.
    return clamp_table_mb(static_cast<long long>(settings.ecache_entries) * ECACHE_ENTRY_BYTES / BYTES_PER_MB);
}
void put_ecache_mb(int mb) { settings.ecache_entries = ecache_entries_from_mb(mb); }

void resize_hash(int mb, OptionSay say) {
    // A GUI that sends the current size again causes no reallocation.
    if (mb == hash_table_mb()) return;
    const int kept = hash_table_mb();
    if (!resize_hash_table(mb))
        say("not enough memory for a " + std::to_string(mb) + " MB hash table; kept " + std::to_string(kept) + " MB");
}

void clear_hash(int, OptionSay) { engine_clear(); }

void set_threads(int count, OptionSay say) {
    // The count obtained can be below the one asked for. settings.threads is left alone here;
    // later reads of the option go through search_threads.
    const int running = set_search_threads(count);
    if (running < count) say("the system gave fewer threads; searching with " + std::to_string(running));
}

void set_chess960(int on, OptionSay) { uci::set_chess960_option(on); }

}  // namespace

// Rows: name, ini key, kind, protocols, min, max, ini min, choices, number, text, get, put, act,
// effect, ini report.
const EngineOption engine_options[] = {
    {"Hash", "hash", OPTION_SPIN, OPTION_BOTH, MIN_TABLE_MB, MAX_TABLE_MB, MIN_TABLE_MB, nullptr, nullptr, nullptr,
     hash_table_mb, put_hash_mb, resize_hash, EFFECT_AT_ONCE, "Table hash size %d Mb.\n"},
    {nullptr, "ecache", OPTION_SPIN, 0, MIN_TABLE_MB, MAX_TABLE_MB, MIN_TABLE_MB, nullptr, nullptr, nullptr, ecache_mb,
     put_ecache_mb, nullptr, EFFECT_AT_ONCE, "Eval cache size %d Mb.\n"},
    {"Clear Hash", nullptr, OPTION_BUTTON, OPTION_BOTH, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
     clear_hash, EFFECT_AT_ONCE, nullptr},
    {"Ponder", nullptr, OPTION_CHECK, OPTION_UCI, 0, 1, 0, nullptr, &ponder_option, nullptr, nullptr, nullptr,
     nullptr, EFFECT_AT_ONCE, nullptr},
    {"OwnBook", "ownbook", OPTION_CHECK, OPTION_BOTH, 0, 1, 0, nullptr, &settings.use_book, settings.ownbook,
     nullptr, nullptr, nullptr, EFFECT_RELOAD_BOOKS, "ownbook %s\n"},
    {"Rebel Main Book", "mainbook", OPTION_FILE, OPTION_BOTH, 0, 0, 0, nullptr, nullptr, settings.mainbook, nullptr,
     nullptr, nullptr, EFFECT_RELOAD_BOOKS, "mainbook: %s\n"},
    {"Rebel Tournament Book", "tourbook", OPTION_FILE, OPTION_BOTH, 0, 0, 0, nullptr, nullptr, settings.tourbook,
     nullptr, nullptr, nullptr, EFFECT_RELOAD_BOOKS, "tourbook: %s\n"},
    {"Book File", "polybook", OPTION_FILE, OPTION_BOTH, 0, 0, 0, nullptr, nullptr, settings.polybook, nullptr,
     nullptr, nullptr, EFFECT_RELOAD_BOOKS, "polybook: %s\n"},
    // Read at every probe of the Polyglot book: nothing to load.
    {"Best Book Move", "polybest", OPTION_CHECK, OPTION_BOTH, 0, 1, 0, nullptr, nullptr, settings.polybest, nullptr,
     nullptr, nullptr, EFFECT_AT_ONCE, "polybest %s\n"},
    {"Bitbase Path", "path", OPTION_PATH, OPTION_BOTH, 0, 0, 0, nullptr, nullptr, settings.egbb_path, nullptr,
     nullptr, nullptr, EFFECT_RELOAD_BITBASES, "Bitbases path: %s\n"},
    // The ini may set 0: no probes at all.
    {"Bitbase Men", "men", OPTION_SPIN, OPTION_BOTH, BITBASE_MEN_MIN, BITBASE_MEN_MAX, 0, nullptr,
     &settings.egbb_men, nullptr, nullptr, nullptr, nullptr, EFFECT_AT_ONCE, "Bitbases men: %d\n"},
    {"Bitbase Cache MB", "cache_size", OPTION_SPIN, OPTION_BOTH, BITBASE_CACHE_MIN_MB, BITBASE_CACHE_MAX_MB, 0,
     nullptr, &settings.egbb_cache_size, nullptr, nullptr, nullptr, nullptr, EFFECT_RELOAD_BITBASES,
     "Bitbases cache size: %d\n"},
    {"Bitbase Load Type", "load_type", OPTION_SPIN, OPTION_BOTH, 0, LOAD_TYPE_MAX, 0, nullptr,
     &settings.egbb_load_type, nullptr, nullptr, nullptr, nullptr, EFFECT_RELOAD_BITBASES,
     "Bitbases load type: %d\n"},
    {"UCI_Chess960", nullptr, OPTION_CHECK, OPTION_UCI, 0, 1, 0, nullptr, &uci::chess960_option, nullptr, nullptr,
     nullptr, set_chess960, EFFECT_AT_ONCE, nullptr},
    // The ini takes any word; xboard one of the notations.
    {"Chess960 Castling", "castling", OPTION_COMBO, OPTION_XBOARD, 0, 0, 0, "OO /// HAha", nullptr,
     settings.castling_notation, nullptr, nullptr, nullptr, EFFECT_AT_ONCE, "Chess960 (FRC)- Castling %s\n"},
    // The ini's count is the one the protocols start with; xboard sets it by "cores".
    {"Threads", "threads", OPTION_SPIN, OPTION_UCI, 1, MAX_SEARCH_THREADS, 1, nullptr, &settings.threads, nullptr,
     search_threads, nullptr, set_threads, EFFECT_AT_ONCE, "Search threads: %d\n"},
    {"MultiPV", nullptr, OPTION_SPIN, OPTION_BOTH, 1, MAX_LINES, 1, nullptr, &multipv_lines, nullptr, nullptr,
     nullptr, nullptr, EFFECT_AT_ONCE, nullptr},
    // A level for people (search/level.h): the engine's own moves and its pondering at UCI_Elo;
    // analysis and hints stay at full strength. The seed makes the level's choices repeat.
    {"UCI_LimitStrength", "limit_strength", OPTION_CHECK, OPTION_BOTH, 0, 1, 0, nullptr, &settings.limit_strength,
     nullptr, nullptr, nullptr, nullptr, EFFECT_AT_ONCE, "Limit strength: %d\n"},
    {"UCI_Elo", "elo", OPTION_SPIN, OPTION_BOTH, LEVEL_ELO_MIN, LEVEL_ELO_TOP, LEVEL_ELO_MIN, nullptr, &settings.elo,
     nullptr, nullptr, nullptr, nullptr, EFFECT_AT_ONCE, "Level Elo: %d\n"},
    {"Level Seed", "level_seed", OPTION_SPIN, OPTION_BOTH, 0, INT_MAX, 0, nullptr, &settings.level_seed, nullptr,
     nullptr, nullptr, nullptr, EFFECT_AT_ONCE, "Level seed: %d\n"},
};

// Taken from the array itself, so a new row needs no second edit. It has to stand here, since the
// header's extern declaration gives no array size.
const int engine_option_count = static_cast<int>(sizeof engine_options / sizeof engine_options[0]);

namespace {

// Works on its own copy and changes only ASCII A to Z, whatever the locale; other bytes pass
// through.
std::string folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether text is one of a combo's choices.
bool is_choice(const char* choices, const std::string& text) {
    // Separators at both ends make a match cover a whole entry. "OO /// HAha" becomes " /// OO ///
    // HAha /// ", where "OO" is found but "HA" is not, because " /// HA /// " does not occur. Case
    // counts.
    const std::string all = std::string(" /// ") + choices + " /// ";
    return all.find(" /// " + text + " /// ") != std::string::npos;
}

}  // namespace

// A protocol of 0 searches the named rows of both protocols. Rows without a name are skipped
// before any comparison, so ini-only settings cannot be reached this way.
const EngineOption* find_option(const std::string& name, unsigned protocol, bool fold_case) {
    for (const EngineOption& o : engine_options) {
        if (!o.name || (protocol && !(o.protocols & protocol))) continue;
        if (fold_case ? folded(name) == folded(o.name) : name == o.name) return &o;
    }
    return nullptr;
}

// Keys compare case-sensitively. Rows with a null key are passed over first, since strcmp must not
// receive null; an unknown key gives nullptr, on which load_settings ignores the line.
const EngineOption* find_ini_option(const char* key) {
    for (const EngineOption& o : engine_options)
        if (o.ini_key && std::strcmp(o.ini_key, key) == 0) return &o;
    return nullptr;
}

int option_number(const EngineOption& o) {
    // The getter comes before the number: Threads has both, and must answer with the threads now
    // searching, not the configured count.
    if (o.get) return o.get();
    if (o.number) return *o.number;
    // Reached by a check kept only as a word, such as "Best Book Move": "on" gives 1, anything
    // else 0.
    return o.text && std::strcmp(o.text, "on") == 0;
}

// A row without text gives an empty string, as a std::string cannot be built from a null pointer.
std::string option_text(const EngineOption& o) { return o.text ? std::string(o.text) : std::string(); }

// Changes no setting. *number is written for spins and checks alone, so a caller must initialise
// it before passing it on to set_option for other kinds.
OptionValueRead read_option_value(const EngineOption& o, unsigned protocol, const std::string& text, int* number) {
    switch (o.kind) {
    case OPTION_SPIN:
        // Out-of-range numbers are accepted at the nearest bound: 9 for "Bitbase Men" reads as 5.
        // Only text that is no number is refused.
        return read_whole_number(text.c_str(), o.min, o.max, number) ? VALUE_READ : VALUE_NOT_A_NUMBER;
    case OPTION_CHECK:
        // The notation depends on the protocol: xboard sends numbers, while any other value of
        // protocol expects the words below.
        if (protocol == OPTION_XBOARD)
            return read_whole_number(text.c_str(), 0, 1, number) ? VALUE_READ : VALUE_NOT_A_NUMBER;
        if (folded(text) == "true") *number = 1;
        else if (folded(text) == "false") *number = 0;
        else return VALUE_NOT_A_CHECK;
        return VALUE_READ;
    case OPTION_COMBO:
        return is_choice(o.choices, text) ? VALUE_READ : VALUE_NOT_A_CHOICE;
    // Free texts, files and paths are accepted unchecked, and a button has no value to read.
    default:
        return VALUE_READ;
    }
}

// Expects a number or text already accepted by read_option_value; no range or choice is checked
// again here.
void set_option(const EngineOption& o, int number, const std::string& text, OptionSay say) {
    switch (o.kind) {
    case OPTION_SPIN:
    case OPTION_CHECK:
    case OPTION_BUTTON:
        // Keeps the word in step with the number: OwnBook set to 1 stores "on" here and 1 in
        // use_book below. A check without a number has this word as its whole setting.
        if (o.kind == OPTION_CHECK && o.text) std::snprintf(o.text, SETTING_TEXT_SIZE, "%s", number ? "on" : "off");
        // At most one of the three runs. For Hash, act must win over put: put would record the new
        // size even when the memory for it was refused.
        if (o.act) o.act(number, say);
        else if (o.put) o.put(number);
        else if (o.number) *o.number = number;
        break;
    default:
        // Text longer than the buffer is cut and still terminated. The "%s" format keeps percent
        // signs in a path literal.
        std::snprintf(o.text, SETTING_TEXT_SIZE, "%s", text.c_str());
        break;
    }
    // Marked even when the value is unchanged; the load itself waits for apply_due_loads.
    if (o.effect == EFFECT_RELOAD_BOOKS) books_due = 1;
    if (o.effect == EFFECT_RELOAD_BITBASES) bitbases_due = 1;
}

// Loads nothing itself; the next apply_due_loads does both.
void mark_loads_due() {
    books_due = 1;
    bitbases_due = 1;
}

void apply_due_loads(OptionSay say) {
    if (books_due) {
        // Cleared before loading, so a load that fails is not repeated until an option or
        // mark_loads_due asks again.
        books_due = 0;
        reload_books();
    }
    if (bitbases_due) {
        bitbases_due = 0;
        // The message concerns the old library refusing to unload, not whether a new one was
        // found. The flag is already down, so it is said once per request.
        if (!reload_bitbases()) say("can't unload bitbases");
    }
}
