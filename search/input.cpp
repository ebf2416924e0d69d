#include "search/input.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <atomic>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

enum InputKind { INPUT_PIPE, INPUT_CONSOLE, INPUT_FILE, INPUT_DEVICE, INPUT_UNKNOWN };

// A pipe that cannot be peeked (wine's standard input from a Unix pipe answers
// ERROR_NOT_SUPPORTED) is read by this thread into a pipe of our own, which can.
HANDLE relay_source;
HANDLE relay_sink;
// Counts the relay's writes (and its closing the pipe). Under wine a peek is a round trip to the
// wine server, slow on a busy machine: the pipe is peeked only when the relay wrote since the
// peek that last found it empty.
std::atomic<unsigned> relay_writes;
unsigned writes_when_empty;

void relay_wrote() { relay_writes.fetch_add(1, std::memory_order_release); }

DWORD WINAPI relay_input(void*) {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(relay_source, buf, sizeof buf, &got, nullptr) && got > 0) {
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!WriteFile(relay_sink, buf + done, got - done, &put, nullptr) || put == 0) {
                CloseHandle(relay_sink);
                relay_wrote();
                return 0;
            }
            done += put;
            relay_wrote();
        }
    }
    // The reader then sees a broken pipe: the end of input.
    CloseHandle(relay_sink);
    relay_wrote();
    return 0;
}

// Puts the read end of a relay pipe under descriptor 0 (in the descriptor's text or binary mode)
// and the standard input handle, and starts the relay on the original. Answers the handle to peek,
// or nullptr when something failed (and standard input is as it was).
HANDLE start_relay(HANDLE original) {
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, original, process, &relay_source, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    HANDLE read_end = nullptr;
    if (!CreatePipe(&read_end, &relay_sink, nullptr, 0)) {
        CloseHandle(relay_source);
        return nullptr;
    }
    // Suspended until the descriptor reads from the relay: no byte may go where nobody reads.
    HANDLE thread = CreateThread(nullptr, 0, relay_input, nullptr, CREATE_SUSPENDED, nullptr);
    const int mode = _setmode(0, _O_BINARY);
    if (mode != -1) _setmode(0, mode);
    const int text = mode == _O_BINARY ? 0 : _O_TEXT;
    const intptr_t os_handle = reinterpret_cast<intptr_t>(read_end);
    const int fd = thread == nullptr ? -1 : _open_osfhandle(os_handle, _O_RDONLY | text);
    if (fd == -1 || _dup2(fd, 0) != 0) {
        if (fd != -1) _close(fd); else CloseHandle(read_end);
        if (thread != nullptr) {
            TerminateThread(thread, 0);
            CloseHandle(thread);
        }
        CloseHandle(relay_sink);
        CloseHandle(relay_source);
        return nullptr;
    }
    _close(fd);
    HANDLE peeked = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    SetStdHandle(STD_INPUT_HANDLE, peeked);
    ResumeThread(thread);
    CloseHandle(thread);
    return peeked;
}

// Bytes the C library has already taken from the handle but not handed out (a character put
// back, or a buffer filled by an earlier read) wait as much as those in the pipe.
bool library_holds_input() {
#ifndef _UCRT
    return stdin->_cnt > 0;
#else
    return false;
#endif
}

struct StandardInput {
    InputKind kind;
    HANDLE handle;
    bool relayed;
};

StandardInput find_standard_input() {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        SetConsoleMode(handle, mode & ~(ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
        FlushConsoleInputBuffer(handle);
        return {INPUT_CONSOLE, handle, false};
    }
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK) return {INPUT_FILE, handle, false};
    if (type == FILE_TYPE_CHAR) return {INPUT_DEVICE, handle, false};
    DWORD bytes = 0;
    // A pipe whose peek fails for another reason than its end (wine's Unix pipe: not supported)
    // gets the relay.
    if (PeekNamedPipe(handle, nullptr, 0, nullptr, &bytes, nullptr) || GetLastError() == ERROR_BROKEN_PIPE)
        return {INPUT_PIPE, handle, false};
    HANDLE relayed = start_relay(handle);
    if (relayed == nullptr) return {INPUT_UNKNOWN, handle, false};
    return {INPUT_PIPE, relayed, true};
}

}  // namespace

int input_available() {
    // The handle and its kind are found once (by whichever thread asks first) and kept for the run.
    static const StandardInput input = find_standard_input();
    const HANDLE handle = input.handle;
    if (library_holds_input()) return 1;
    switch (input.kind) {
    case INPUT_PIPE: {
        // Read before the peek: a write after it is seen at the next call.
        const unsigned writes = relay_writes.load(std::memory_order_acquire);
        if (input.relayed && writes == writes_when_empty) return 0;
        DWORD bytes = 0;
        // A closed or broken pipe counts as input, so the search stops and the loop sees it.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &bytes, nullptr)) return 1;
        if (bytes == 0) writes_when_empty = writes;
        return bytes != 0;
    }
    case INPUT_CONSOLE: {
        DWORD events = 0;
        GetNumberOfConsoleInputEvents(handle, &events);
        // A single pending console event is not a typed line.
        return events > 1;
    }
    case INPUT_FILE: {
        // Commands read from a file wait until its end, where the search runs to its limit.
        LARGE_INTEGER position{}, size{};
        if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) ||
            !GetFileSizeEx(handle, &size))
            return 1;
        return position.QuadPart < size.QuadPart;
    }
    case INPUT_DEVICE:
        // A character device such as NUL answers every read at once with the end of input.
        return 0;
    default:
        // Nothing to ask: input is taken as waiting, so the loop reads it.
        return 1;
    }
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
