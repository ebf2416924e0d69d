/*
 * Keeps the engine options in one table that drives both the "uci" listing and "setoption", so a
 * name, its range and its setter stand together. A "setoption" line is cut into name and value,
 * checked by the option's kind, and handed to the setter, which stores it or acts at once. Setters
 * for books and for the bitbase path, cache and load type only raise a dirty flag;
 * apply_pending_loads does the slow loading later, once for however many options changed.
 * start_options must run before the listing or the first load, since it fills the hash and cache
 * sizes both rely on.
 */
#include "frontend/uci_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "frontend/operations.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "search/multipv.h"
#include "search/threads.h"

namespace uci {

namespace {

constexpr int BITBASE_MEN_MIN = 3;
constexpr int BITBASE_MEN_MAX = 5;
constexpr int BITBASE_CACHE_MIN_MB = 1;
constexpr int BITBASE_CACHE_MAX_MB = 1024;
constexpr int LOAD_TYPE_MIN = 0;
constexpr int LOAD_TYPE_MAX = 3;

// Option state; the ini settings are the defaults.
int hash_mb;
int ponder_option;
int bitbase_cache_mb;
// Starts at 1 so that the first load happens even when no option was ever sent.
int book_dirty = 1;      // load (again) before the next search
int bitbases_dirty = 1;  // the same for the bitbase library

enum OptionKind { SPIN, CHECK, BUTTON, STRING };

// For a spin or check, set gets the parsed number along with the raw text; for a button or string
// the number is 0 and the text alone counts. current may be null only for a button, the one kind
// whose listing never calls it.
struct Option {
    const char* name;
    OptionKind kind;
    int min;
    int max;
    void (*set)(int value, const std::string& text);
    std::string (*current)();
};

std::string text_of(int v) { return std::to_string(v); }
// The reverse of copy_setting: an empty setting is shown as "<empty>", and that word sent back is
// stored as empty again.
std::string text_or_empty(const char* s) { return *s ? std::string(s) : std::string("<empty>"); }
std::string bool_text(int v) { return v ? "true" : "false"; }

// The field must hold at least SETTING_TEXT_SIZE bytes; longer text is cut to fit with its closing
// zero.
void copy_setting(char* field, const std::string& text) {
    std::snprintf(field, SETTING_TEXT_SIZE, "%s", text == "<empty>" ? "" : text.c_str());
}

// An unchanged size returns before the table is touched. After a failed resize hash_mb keeps the
// old figure, so the listing still shows the size in use.
void set_hash(int mb, const std::string&) {
    if (mb == hash_mb) return;
    if (!resize_hash_table(mb)) {
        info_string("not enough memory for that hash size; kept ", text_of(hash_mb) + " MB");
        return;
    }
    hash_mb = mb;
}

void set_clear_hash(int, const std::string&) { clear_tables(); }

void set_ponder(int v, const std::string&) { ponder_option = v; }

// The setting exists as a number and as "on"/"off" text; both are written here so they stay in
// step.
void set_own_book(int v, const std::string&) {
    settings.use_book = v;
    std::snprintf(settings.ownbook, sizeof settings.ownbook, "%s", v ? "on" : "off");
    book_dirty = 1;
}

void set_main_book(int, const std::string& text) {
    copy_setting(settings.mainbook, text);
    book_dirty = 1;
}

void set_tour_book(int, const std::string& text) {
    copy_setting(settings.tourbook, text);
    book_dirty = 1;
}

void set_polyglot_book(int, const std::string& text) {
    copy_setting(settings.polybook, text);
    book_dirty = 1;
}

void set_best_book_move(int v, const std::string&) {
    std::snprintf(settings.polybest, sizeof settings.polybest, "%s", v ? "on" : "off");
}

void set_bitbase_path(int, const std::string& text) {
    copy_setting(settings.egbb_path, text);
    bitbases_dirty = 1;
}

void set_bitbase_men(int v, const std::string&) { settings.egbb_men = v; }

void set_bitbase_cache(int v, const std::string&) {
    bitbase_cache_mb = v;
    bitbases_dirty = 1;
}

void set_load_type(int v, const std::string&) {
    settings.egbb_load_type = v;
    bitbases_dirty = 1;
}

void set_chess960(int v, const std::string&) { set_chess960_option(v); }

// The count asked for is not stored: the listing reads search_threads() instead.
void set_threads(int count, const std::string&) {
    const int running = set_search_threads(count);
    if (running < count) info_string("the system gave fewer threads; searching with ", text_of(running));
}

void set_multipv(int v, const std::string&) { multipv_lines = v; }

// The listing follows this order. Names are matched without regard to case and the first match
// wins, so two names must differ by more than case.
const Option options[] = {
    {"Hash", SPIN, MIN_TABLE_MB, MAX_TABLE_MB, set_hash, [] { return text_of(hash_mb); }},
    {"Clear Hash", BUTTON, 0, 0, set_clear_hash, nullptr},
    {"Ponder", CHECK, 0, 1, set_ponder, [] { return bool_text(ponder_option); }},
    {"OwnBook", CHECK, 0, 1, set_own_book, [] { return bool_text(settings.use_book); }},
    {"Rebel Main Book", STRING, 0, 0, set_main_book, [] { return text_or_empty(settings.mainbook); }},
    {"Rebel Tournament Book", STRING, 0, 0, set_tour_book, [] { return text_or_empty(settings.tourbook); }},
    {"Book File", STRING, 0, 0, set_polyglot_book, [] { return text_or_empty(settings.polybook); }},
    {"Best Book Move", CHECK, 0, 1, set_best_book_move,
     [] { return bool_text(std::strcmp(settings.polybest, "on") == 0); }},
    {"Bitbase Path", STRING, 0, 0, set_bitbase_path, [] { return text_or_empty(settings.egbb_path); }},
    {"Bitbase Men", SPIN, BITBASE_MEN_MIN, BITBASE_MEN_MAX, set_bitbase_men,
     [] { return text_of(settings.egbb_men); }},
    {"Bitbase Cache MB", SPIN, BITBASE_CACHE_MIN_MB, BITBASE_CACHE_MAX_MB, set_bitbase_cache,
     [] { return text_of(bitbase_cache_mb); }},
    {"Bitbase Load Type", SPIN, LOAD_TYPE_MIN, LOAD_TYPE_MAX, set_load_type,
     [] { return text_of(settings.egbb_load_type); }},
    {"UCI_Chess960", CHECK, 0, 1, set_chess960, [] { return bool_text(chess960_option); }},
    {"Threads", SPIN, 1, MAX_SEARCH_THREADS, set_threads, [] { return text_of(search_threads()); }},
    {"MultiPV", SPIN, 1, MAX_LINES, set_multipv, [] { return text_of(multipv_lines); }},
};

}  // namespace

void start_options() {
    hash_mb = hash_table_mb();
    bitbase_cache_mb = settings.egbb_cache_size;
}

// The defaults printed are the current values, so a "uci" sent after a "setoption" lists the
// changed ones.
void cmd_uci() {
    std::printf("id name %s\n", engine_name);
    std::printf("id author the Brenvik developers\n");
    for (const Option& o : options) {
        switch (o.kind) {
        case SPIN:
            std::printf("option name %s type spin default %s min %d max %d\n", o.name, o.current().c_str(), o.min,
                        o.max);
            break;
        case CHECK:
            std::printf("option name %s type check default %s\n", o.name, o.current().c_str());
            break;
        case BUTTON:
            std::printf("option name %s type button\n", o.name);
            break;
        case STRING:
            std::printf("option name %s type string default %s\n", o.name, o.current().c_str());
            break;
        }
    }
    std::printf("uciok\n");
}

// "setoption name <id> [value <x>]": the name runs up to the word "value".
void cmd_setoption(const Words& w) {
    // Without a "value" word this stays at the end, and the value below comes out empty, as for a
    // button.
    std::size_t value_at = w.size();
    // The first "value" ends the name; later ones belong to the value. "setoption name Book File
    // value my book.bin" finds it at 4, giving the name "Book File" and the value "my book.bin".
    for (std::size_t i = 2; i < w.size(); ++i)
        if (lower(w[i]) == "value") {
            value_at = i;
            break;
        }
    if (w.size() < 3 || lower(w[1]) != "name") {
        info_string("setoption needs a name", "");
        return;
    }
    const std::string name = join(w, 2, value_at);
    const std::string value = join(w, value_at + 1, w.size());
    for (const Option& o : options) {
        if (lower(name) != lower(o.name)) continue;
        int v = 0;
        switch (o.kind) {
        case SPIN:
            if (!uci_spin_value(value, o.min, o.max, &v)) {
                info_string("not a number, option unchanged: ", name + " " + value);
                return;
            }
            break;
        case CHECK:
            if (!uci_check_value(value, &v)) {
                info_string("not true or false, option unchanged: ", name + " " + value);
                return;
            }
            break;
        case BUTTON:
        // Text is passed on as it is, so a string option sent without a value is set to empty.
        case STRING:
            break;
        }
        o.set(v, value);
        return;
    }
    info_string("unknown option: ", name);
}

void apply_pending_loads() {
    if (book_dirty) {
        // Cleared before the load, so a load that fails is not tried again until an option marks
        // it due.
        book_dirty = 0;
        reload_books();
    }
    if (bitbases_dirty) {
        bitbases_dirty = 0;
        reload_bitbases(bitbase_cache_mb, [] { info_string("can't unload bitbases", ""); });
    }
}

}  // namespace uci

// The whole text must be an optional sign and digits: "12x" and "" give 0 and leave *value alone.
// With a range of 1 to 1024, "5000" is accepted as 1024.
int uci_spin_value(const std::string& text, int min, int max, int* value) {
    const char* s = text.c_str();
    const char* p = s;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p != '\0') return 0;
    long long v = std::strtoll(s, nullptr, 10);  // saturates at the long long range
    if (v < min) v = min;
    if (v > max) v = max;
    *value = static_cast<int>(v);
    return 1;
}

int uci_check_value(const std::string& text, int* value) {
    const std::string t = uci::lower(text);
    if (t == "true") *value = 1;
    else if (t == "false") *value = 0;
    else return 0;
    return 1;
}
