#include "frontend/settings.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/config.h"
#include "book/files.h"
#include "frontend/lines.h"
#include "frontend/numbers.h"
#include "frontend/options.h"

namespace {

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
    char word[LINE_SIZE];
    if (!first_word(line + len, word)) return 0;
    std::memcpy(out, word, std::strlen(word) + 1);
    return 1;
}

// One line of the option's key: the value read into the setting (a number clamped into the
// option's range, the ini's lower bound below it), then the report line of what it now holds. A
// line without a value keeps the value.
void run_key(const EngineOption& o, const char* line, std::FILE* report) {
    // A check held as a number alone reads 0 or 1 as a spin does.
    if (o.kind == OPTION_SPIN || (o.kind == OPTION_CHECK && !o.text)) {
        long long number = 0;
        if (scan_number(line, o.ini_key, &number)) {
            const int v = static_cast<int>(clamp_number(number, o.ini_min, o.max));
            if (o.number) *o.number = v;
            else o.put(v);
        }
        std::fprintf(report, o.ini_report, o.number ? *o.number : o.get());
        return;
    }
    // A check's "on" or any other word, a file, a path or a notation: the word as it is.
    scan_word(line, o.ini_key, o.text);
    std::fprintf(report, o.ini_report, o.text);
}

void print_default_report(std::FILE* report, int status) {
    // A pipe or a device under the name is not read: it could hold the start up for ever.
    if (status == FILE_NOT_REGULAR) std::fprintf(report, "Ini file %s is not a regular file.\n", INI_FILE_NAME);
    else if (status == FILE_UNREADABLE) std::fprintf(report, "Ini file %s cannot be read.\n", INI_FILE_NAME);
    else std::fprintf(report, "Ini file %s no found.\n", INI_FILE_NAME);
    std::fprintf(report, "Ownbook: %s\n", settings.ownbook);
    std::fprintf(report, "Table hash size: %d Mb.\n", DEFAULT_HASH_MB);
    std::fprintf(report, "Eval cache size: %d Mb.\n", DEFAULT_ECACHE_MB);
    std::fprintf(report, "Bitbases path: %s\n", settings.egbb_path);
    std::fprintf(report, "Bitbases men: %d\n", settings.egbb_men);
    std::fprintf(report, "Bitbases cache size: %d\n", settings.egbb_cache_size);
    std::fprintf(report, "Bitbases load type: %d\n", settings.egbb_load_type);
    std::fprintf(report, "Chess960 (FRC) - Castling: %s\n", settings.castling_notation);
}

}  // namespace

int clamp_table_mb(long long megabytes) {
    if (megabytes < MIN_TABLE_MB) return MIN_TABLE_MB;
    if (megabytes > MAX_TABLE_MB) return MAX_TABLE_MB;
    return static_cast<int>(megabytes);
}

std::uint32_t hash_entries_from_mb(long long megabytes) {
    return static_cast<std::uint32_t>(clamp_table_mb(megabytes) * BYTES_PER_MB / table_entry_bytes());
}

std::uint32_t ecache_entries_from_mb(long long megabytes) {
    return static_cast<std::uint32_t>(clamp_table_mb(megabytes) * BYTES_PER_MB / ECACHE_ENTRY_BYTES);
}

int load_settings(const char* file_name, std::FILE* report) {
    int status;
    std::FILE* f = open_regular_file(file_name, "r", &status);
    if (!f) {
        print_default_report(report, status);
        return 0;
    }
    std::fprintf(report, "Ini file %s found.\n", file_name);

    char line[LINE_SIZE];
    char key[LINE_SIZE] = "";  // a line without a word runs the previous line's key again
    for (int read; (read = read_line_from(f, line, sizeof line)) != LINE_END_OF_INPUT;) {
        char word[LINE_SIZE] = "";
        if (read == LINE_TOO_LONG) {
            first_word(line, word);
            std::fprintf(report, "Ini line too long, ignored: %s\n", word);
            continue;
        }
        if (line[0] == '#') continue;
        if (first_word(line, word)) std::memcpy(key, word, std::strlen(word) + 1);
        if (const EngineOption* o = find_ini_option(key)) run_key(*o, line, report);
    }
    std::fclose(f);
    return 1;
}

void scan_arguments(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "hash") == 0) {
            // The number its digits start with; none reads as 0, the smallest table.
            long long mb = 0;
            read_clamped(argv[++i], 0, MAX_TABLE_MB, &mb);
            settings.hash_entries = hash_entries_from_mb(mb);
        } else if (std::strcmp(argv[i], "ownbook") == 0) {
            std::snprintf(settings.ownbook, sizeof settings.ownbook, "%s", argv[++i]);
        }
    }
}

// The match is exact: "On" leaves the books off.
void derive_use_book() { settings.use_book = std::strcmp(settings.ownbook, "on") == 0; }
