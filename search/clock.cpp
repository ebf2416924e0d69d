#include "search/clock.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>

int read_clock() { return static_cast<int>(GetTickCount()); }
#else
#include <time.h>

// A monotonic clock, so a change of the wall-clock time cannot end or stretch a search.
int read_clock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint32_t ms = static_cast<std::uint32_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint32_t>(now.tv_nsec / 1000000);
    return static_cast<int>(ms);
}
#endif

int clock_elapsed(int since) {
    return static_cast<int>(static_cast<std::uint32_t>(read_clock()) - static_cast<std::uint32_t>(since));
}
