#include "search/input.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

int input_available() {
    // The handle and whether it is a pipe are found once and kept for the run.
    static int initialised = 0;
    static int is_pipe = 0;
    static HANDLE handle = nullptr;
    if (!initialised) {
        initialised = 1;
        handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        is_pipe = !GetConsoleMode(handle, &mode);
        if (!is_pipe) {
            SetConsoleMode(handle, mode & ~(ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
            FlushConsoleInputBuffer(handle);
        }
    }
    if (is_pipe) {
        DWORD bytes = 0;
        // A closed or broken pipe counts as input, so the search stops and the loop sees it.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &bytes, nullptr)) return 1;
        return bytes != 0;
    }
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(handle, &events);
    // A single pending console event is not a typed line.
    return events > 1;
}
#else
#include <sys/select.h>
#include <unistd.h>

namespace {
constexpr int SELECT_SET_SIZE = 16;
}

int input_available() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    timeval no_wait{0, 0};
    return select(SELECT_SET_SIZE, &readable, nullptr, nullptr, &no_wait) > 0 &&
           FD_ISSET(STDIN_FILENO, &readable);
}
#endif

namespace {
bool is_line_space(int c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

int read_line_from(std::FILE* in, char* buf, int size) {
    if (size < 1) return LINE_END_OF_INPUT;
    buf[0] = '\0';
    int c = std::fgetc(in);
    if (c == EOF) return LINE_END_OF_INPUT;
    while (c != EOF && c != '\n' && is_line_space(c)) c = std::fgetc(in);
    int n = 0;
    bool too_long = false;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) {
        if (n < size - 1) buf[n++] = static_cast<char>(c);
        else if (!is_line_space(c)) too_long = true;  // white space past the end may all be trailing
    }
    while (n > 0 && is_line_space(static_cast<unsigned char>(buf[n - 1]))) --n;
    buf[n] = '\0';
    return too_long ? LINE_TOO_LONG : LINE_READ;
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
