#include "search/input.h"

#include <cstdio>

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

int read_input_line(char* buf, int size) {
    if (size < 1) return 0;
    buf[0] = '\0';
    return std::fgets(buf, size, stdin) != nullptr;
}
