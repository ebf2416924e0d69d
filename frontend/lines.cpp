/*
 * Turns a character stream into trimmed lines, and lines into words. The string reader does the
 * real work; the buffer reader wraps it and the standard-input reader wraps that, so they share
 * the same status codes. Word splitting works on text already read, and first_word takes its word
 * from split_words, so both agree on where a word ends.
 */
#include "frontend/lines.h"

#include <cstdio>
#include <cctype>
#include <cstring>

namespace {
bool is_line_space(int c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

int read_line_from(std::FILE* in, std::string& out, std::size_t most) {
    out.clear();
    int c = std::fgetc(in);
    // Only an end before any character counts as the end of input; a blank line, or blanks cut off
    // by the end, is a line read with out empty.
    if (c == EOF) return LINE_END_OF_INPUT;
    while (c != EOF && c != '\n' && is_line_space(c)) c = std::fgetc(in);
    bool too_long = false;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) {
        // With most at 3, "abc" followed by blanks is a normal line, while "abc d" is too long and
        // leaves "abc".
        if (out.size() < most) out += static_cast<char>(c);
        else if (!is_line_space(c)) too_long = true;  // white space past the end may all be trailing
    }
    while (!out.empty() && is_line_space(static_cast<unsigned char>(out.back()))) out.pop_back();
    return too_long ? LINE_TOO_LONG : LINE_READ;
}

int read_line_from(std::FILE* in, char* buf, int size) {
    // Without room for a terminator nothing is read, and size - 1 must not turn negative before it
    // becomes a size_t.
    if (size < 1) return LINE_END_OF_INPUT;
    std::string text;
    const int read = read_line_from(in, text, static_cast<std::size_t>(size - 1));
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return read;
}

int read_input_line(char* buf, int size) { return read_line_from(stdin, buf, size); }

void trim_line(char* text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t start = 0;
    while (space(text[start])) ++start;
    std::size_t end = std::strlen(text + start) + start;
    while (end > start && space(text[end - 1])) --end;
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        // White space at the end of the text leaves start at the end, so no empty word is stored.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

int first_word(const char* text, char* out) {
    const std::vector<std::string> words = split_words(text);
    if (words.empty()) return 0;
    const std::string word = words[0].substr(0, LINE_SIZE - 1);
    std::memcpy(out, word.c_str(), word.size() + 1);
    return 1;
}
