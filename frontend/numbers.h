// Numbers read from a GUI, the command line or the ini file: range-checked, never overflowing.
#pragma once

// v within [lo, hi].
long long clamp_number(long long v, long long lo, long long hi);

// The decimal integer at the start of text (white space before it skipped, a sign allowed), of
// any number of digits, clamped to [lo, hi]. 1 with *value set when text starts with one, else 0
// with *value unchanged; *end (when given) points after its digits.
int read_clamped(const char* text, long long lo, long long hi, long long* value, const char** end = nullptr);

// The same into an int (lo and hi within the int range).
int read_clamped_int(const char* text, int lo, int hi, int* value, const char** end = nullptr);

// The whole text one such number (white space before it allowed, nothing after it), clamped to
// [lo, hi]: 1 with *value set, else 0 with *value unchanged.
int read_whole_number(const char* text, int lo, int hi, int* value);
