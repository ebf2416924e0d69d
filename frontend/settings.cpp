/*
 * Fills the global settings from an ini file and then from process arguments. load_settings takes
 * the first word of a line as its key, looks it up in ini_keys and hands the row and the line to
 * run_key, which parses by kind, stores and reports. Table sizes from either source are clamped in
 * megabytes and stored as entry counts. Arguments scanned after the file override it, and
 * derive_use_book has to run last because either source can change ownbook.
 */
#include "frontend/settings.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "frontend/numbers.h"
#include "search/input.h"
#include "search/threads.h"

namespace {

enum ValueKind { TEXT_VALUE, INT_VALUE, HASH_MB_VALUE, ECACHE_MB_VALUE, THREADS_VALUE };

struct IniKey {
    const char* key;
    ValueKind kind;
    char* text;          // TEXT_VALUE target
    int* number;         // INT_VALUE target
    const char* report;  // printf format of the report line
    int min = 0;         // INT_VALUE range: a number outside is clamped into it
    int max = 0;
};

// The largest meaningful bitbase settings: the library's men, its cache in MB, its load types.
constexpr int INI_MEN_MAX = 5;
constexpr int INI_CACHE_MB_MAX = 1024;
constexpr int INI_LOAD_TYPE_MAX = 3;

// The format must fit the kind: run_key passes text to a TEXT_VALUE row and an int to the others.
// The two table-size rows have no target, since run_key turns megabytes into entry counts itself.
const IniKey ini_keys[] = {
    {"ownbook", TEXT_VALUE, settings.ownbook, nullptr, "ownbook %s\n"},
    {"mainbook", TEXT_VALUE, settings.mainbook, nullptr, "mainbook: %s\n"},
    {"tourbook", TEXT_VALUE, settings.tourbook, nullptr, "tourbook: %s\n"},
    {"polybook", TEXT_VALUE, settings.polybook, nullptr, "polybook: %s\n"},
    {"polybest", TEXT_VALUE, settings.polybest, nullptr, "polybest %s\n"},
    {"hash", HASH_MB_VALUE, nullptr, nullptr, "Table hash size %d Mb.\n"},
    {"ecache", ECACHE_MB_VALUE, nullptr, nullptr, "Eval cache size %d Mb.\n"},
    {"path", TEXT_VALUE, settings.egbb_path, nullptr, "Bitbases path: %s\n"},
    {"men", INT_VALUE, nullptr, &settings.egbb_men, "Bitbases men: %d\n", 0, INI_MEN_MAX},
    {"cache_size", INT_VALUE, nullptr, &settings.egbb_cache_size, "Bitbases cache size: %d\n", 0, INI_CACHE_MB_MAX},
    {"load_type", INT_VALUE, nullptr, &settings.egbb_load_type, "Bitbases load type: %d\n", 0, INI_LOAD_TYPE_MAX},
    {"castling", TEXT_VALUE, settings.castling_notation, nullptr, "Chess960 (FRC)- Castling %s\n"},
    {"threads", THREADS_VALUE, nullptr, &settings.threads, "Search threads: %d\n"},
};

const IniKey* find_key(const char* word) {
    for (const IniKey& k : ini_keys)
        if (std::strcmp(k.key, word) == 0) return &k;
    return nullptr;
}

// The scan "<key> %d": the key must start the line. Overlong numbers saturate instead of
// overflowing. Answers 0 when no number follows.
int scan_number(const char* line, const char* key, long long* value) {
    std::size_t len = std::strlen(key);
    // An indented line finds its key in load_settings but fails this test, so the old value stays
    // and is reported.
    if (std::strncmp(line, key, len) != 0) return 0;
    return read_clamped(line + len, LLONG_MIN, LLONG_MAX, value);
}

// The scan "<key> %s", the word cut to 255 characters. Answers 0 when no word follows.
int scan_word(const char* line, const char* key, char* out) {
    std::size_t len = std::strlen(key);
    if (std::strncmp(line, key, len) != 0) return 0;
    char word[SETTING_TEXT_SIZE];
    // A blank ends the word: "path my books/" stores "my". With no word, out keeps its text.
    if (std::sscanf(line + len, " %255s", word) != 1) return 0;
    std::memcpy(out, word, std::strlen(word) + 1);
    return 1;
}

// Values of the current read that the report shows; a failed scan keeps the previous one.
struct TableSizes {
    int hash_mb;
    int ecache_mb;
};

// Reports the value in force even when the scan fails, so a bare "men" prints the current number
// unchanged.
void run_key(const IniKey& k, const char* line, TableSizes& sizes, std::FILE* report) {
    long long number = 0;
    switch (k.kind) {
    case TEXT_VALUE:
        scan_word(line, k.key, k.text);
        std::fprintf(report, k.report, k.text);
        break;
    case INT_VALUE:
        // Clamped while still long long, so the narrowing cannot wrap: "men 9" stores 5.
        if (scan_number(line, k.key, &number)) *k.number = static_cast<int>(clamp_number(number, k.min, k.max));
        std::fprintf(report, k.report, *k.number);
        break;
    case HASH_MB_VALUE:
    case ECACHE_MB_VALUE: {
        const bool hash = k.kind == HASH_MB_VALUE;
        int& mb = hash ? sizes.hash_mb : sizes.ecache_mb;
        if (scan_number(line, k.key, &number)) {
            // The clamped size is also the one reported: "hash 0" prints 1, "hash 9999" prints
            // 4095.
            mb = clamp_table_mb(number);
            if (hash)
                settings.hash_entries = hash_entries_from_mb(mb);
            else
                settings.ecache_entries = ecache_entries_from_mb(mb);
        }
        std::fprintf(report, k.report, mb);
        break;
    }
    case THREADS_VALUE:
        // The upper bound is the search's own limit; the row's min and max are not consulted here.
        if (scan_number(line, k.key, &number))
            *k.number = static_cast<int>(number < 1 ? 1 : number > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : number);
        std::fprintf(report, k.report, *k.number);
        break;
    }
}

// Changes no setting: the two sizes come from the default constants, the other values from what
// settings already holds.
void print_default_report(std::FILE* report) {
    std::fprintf(report, "Ini file %s no found.\n", INI_FILE_NAME);
    std::fprintf(report, "Ownbook: %s\n", settings.ownbook);
    std::fprintf(report, "Table hash size: %d Mb.\n", DEFAULT_HASH_MB);
    std::fprintf(report, "Eval cache size: %d Mb.\n", DEFAULT_ECACHE_MB);
    std::fprintf(report, "Bitbases path: %s\n", settings.egbb_path);
    std::fprintf(report, "Bitbases men: %d\n", settings.egbb_men);
    std::fprintf(report, "Bitbases cache size: %d\n", settings.egbb_cache_size);
    std::fprintf(report, "Bitbases load type: %d\n", settings.egbb_load_type);
    std::fprintf(report, "Chess960 (FRC) - Castling: %s\n", settings.castling_notation);
}

// Leading decimal digits, 0 when there are none; saturates rather than overflowing.
long long leading_digits(const char* text) {
    long long v = 0;
    for (const char* p = text; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v is at most INT_MAX before the next multiply and cannot
        // overflow long long. "-5" gives 0, as the sign is no digit.
        if (v > INT_MAX) return INT_MAX;
    }
    return v;
}

}  // namespace

int clamp_table_mb(long long megabytes) {
    if (megabytes < MIN_TABLE_MB) return MIN_TABLE_MB;
    if (megabytes > MAX_TABLE_MB) return MAX_TABLE_MB;
    return static_cast<int>(megabytes);
}

std::uint32_t hash_entries_from_mb(long long megabytes) {
    // BYTES_PER_MB makes the product long long: at 4095 MB it is 4293918720, beyond int but within
    // 32 unsigned bits. The division drops a remainder smaller than one entry.
    return static_cast<std::uint32_t>(clamp_table_mb(megabytes) * BYTES_PER_MB / HASH_ENTRY_BYTES);
}

std::uint32_t ecache_entries_from_mb(long long megabytes) {
    return static_cast<std::uint32_t>(clamp_table_mb(megabytes) * BYTES_PER_MB / ECACHE_ENTRY_BYTES);
}

int load_settings(const char* file_name, std::FILE* report) {
    std::FILE* f = std::fopen(file_name, "r");
    if (!f) {
        print_default_report(report);
        return 0;
    }
    std::fprintf(report, "Ini file %s found.\n", file_name);

    TableSizes sizes = {DEFAULT_HASH_MB, DEFAULT_ECACHE_MB};
    char line[LINE_SIZE];
    char key[LINE_SIZE] = "";  // a line without a word runs the previous line's key again
    for (int read; (read = read_line_from(f, line, sizeof line)) != LINE_END_OF_INPUT;) {
        char word[LINE_SIZE];
        if (read == LINE_TOO_LONG) {
            std::sscanf(line, "%255s", word);
            std::fprintf(report, "Ini line too long, ignored: %s\n", word);
            continue;
        }
        if (line[0] == '#') continue;
        // An unknown word also becomes the key, so a blank line after it does nothing, while one
        // after "hash 64" reports 64 again.
        if (std::sscanf(line, "%255s", word) == 1) std::memcpy(key, word, std::strlen(word) + 1);
        if (const IniKey* k = find_key(key)) run_key(*k, line, sizes, report);
    }
    std::fclose(f);
    return 1;
}

void scan_arguments(int argc, const char* const* argv) {
    // The bound guarantees a value after a name, and ++i consumes it, so in "ownbook hash" the
    // second word is not taken for a name.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "hash") == 0) {
            settings.hash_entries = hash_entries_from_mb(leading_digits(argv[++i]));
        } else if (std::strcmp(argv[i], "ownbook") == 0) {
            std::snprintf(settings.ownbook, sizeof settings.ownbook, "%s", argv[++i]);
        }
    }
}

// The match is exact: "On" leaves the books off.
void derive_use_book() { settings.use_book = std::strcmp(settings.ownbook, "on") == 0; }
