/*
 * Reads decimal integers from text and clamps them to a range. read_clamped does the parsing,
 * read_clamped_int narrows its result to an int, and read_whole_number also insists that the text
 * ends there.
 */
#include "frontend/numbers.h"

#include <climits>

long long clamp_number(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

int read_clamped(const char* text, long long lo, long long hi, long long* value, const char** end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // A sign without a digit right after it is no number; value and end stay untouched.
    if (*p < '0' || *p > '9') return 0;
    // Digits past the long long range saturate: any such number lies beyond every range used.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Tested before multiplying, so nothing overflows; once saturated, v stays at LLONG_MAX,
        // whose negation still fits.
        if (v > (LLONG_MAX - digit) / 10) v = LLONG_MAX;
        else v = v * 10 + digit;
    }
    *value = clamp_number(negative ? -v : v, lo, hi);
    if (end) *end = p;
    return 1;
}

int read_clamped_int(const char* text, int lo, int hi, int* value, const char** end) {
    long long v = 0;
    if (!read_clamped(text, lo, hi, &v, end)) return 0;
    *value = static_cast<int>(v);
    return 1;
}

int read_whole_number(const char* text, int lo, int hi, int* value) {
    const char* end = nullptr;
    int v = 0;
    if (!read_clamped_int(text, lo, hi, &v, &end) || *end != '\0') return 0;
    *value = v;
    return 1;
}
