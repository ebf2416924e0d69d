#include "board/pages.h"

#include "board/thread_state.h"

#include <cstdint>
#include <cstring>

PER_THREAD PageScratch page_scratch{};

#ifdef _WIN32
#include <windows.h>

// Write watch: the system lists the pages written since the last reset, and only those need
// zeroing again.
void* obtain_zeroed_pages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_WRITE_WATCH, PAGE_READWRITE);
    if (block == nullptr) block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return block;
}

void release_pages(void* block, std::size_t) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

void zero_pages(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    constexpr ULONG_PTR LIST_SIZE = PAGE_PIECE_PAGES;
    PVOID* written = page_scratch.written;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    char* base = static_cast<char*>(block);
    // Pieces of at most LIST_SIZE pages, so the list always holds every written page of one.
    for (std::size_t at = 0; at < bytes;) {
        const std::size_t length = bytes - at < LIST_SIZE * page ? bytes - at : LIST_SIZE * page;
        ULONG_PTR count = LIST_SIZE;
        DWORD granularity = 0;
        if (GetWriteWatch(0, base + at, length, written, &count, &granularity) != 0) {
            std::memset(base + at, 0, length);  // not watched: clear it all
        } else {
            for (ULONG_PTR i = 0; i < count; ++i) {
                char* p = static_cast<char*>(written[i]);
                const std::size_t end = static_cast<std::size_t>(base + bytes - p);
                std::memset(p, 0, end < granularity ? end : granularity);
            }
            ResetWriteWatch(base + at, length);
        }
        at += length;
    }
}

#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t PREFAULT_BYTES = std::size_t{32} << 20;
}

// A block of a huge page or more starts on a huge-page boundary and asks for huge pages: the
// tables are probed at random, and with small pages nearly every probe misses the TLB.
void* obtain_zeroed_pages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    const std::size_t slack = bytes >= HUGE_PAGE ? HUGE_PAGE : 0;
    if (bytes > SIZE_MAX - slack) return nullptr;
    void* mapped = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    if (slack == 0) return mapped;
    // Only the aligned part stays mapped, so release_pages gives back exactly what it names.
    char* start = static_cast<char*>(mapped);
    char* block = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char* end = block + (bytes + page - 1) / page * page;
    if (block > start) munmap(start, static_cast<std::size_t>(block - start));
    if (start + bytes + slack > end) munmap(end, static_cast<std::size_t>(start + bytes + slack - end));
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without it the block works the same
#endif
    // A huge page costs its whole zeroing (and, on some machines, a compaction) the first time
    // it is written: tens of milliseconds each on a busy virtual machine. Paid inside a search,
    // that made the first moves of a fresh process crawl at a few hundred nodes a second and
    // lose on time at a fixed second a move, so tables up to the default size are written here.
    // Bigger ones stay lazy: writing gigabytes up front would hold up the command that sized them.
    if (bytes <= PREFAULT_BYTES) {
        for (std::size_t at = 0; at < bytes; at += page) block[at] = 0;
    }
    return block;
}

void release_pages(void* block, std::size_t bytes) {
    if (block != nullptr) munmap(block, bytes);
}

namespace {

constexpr std::size_t PIECE_PAGES = PAGE_PIECE_PAGES;
constexpr std::uint64_t PAGE_PRESENT = 1ull << 63;
constexpr std::uint64_t PAGE_SWAPPED = 1ull << 62;

// Zeroes the pages of one piece that hold data, as the system's page map shows them: in
// memory or swapped out. A page that is neither was never written (or was handed back) and
// reads zero already. Answers 0 when the map cannot be read.
int zero_mapped_pages(int map, char* piece, std::size_t length, std::size_t page) {
    std::uint64_t* const entry = page_scratch.map_entry;
    const std::size_t pages = (length + page - 1) / page;
    const off_t offset = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(piece) / page * sizeof entry[0]);
    const ssize_t want = static_cast<ssize_t>(pages * sizeof entry[0]);
    if (map < 0 || pread(map, entry, static_cast<std::size_t>(want), offset) != want) return 0;
    for (std::size_t i = 0; i < pages;) {
        if (!(entry[i] & (PAGE_PRESENT | PAGE_SWAPPED))) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < pages && (entry[j] & (PAGE_PRESENT | PAGE_SWAPPED))) ++j;
        const std::size_t end = j == pages ? length : j * page;
        std::memset(piece + i * page, 0, end - i * page);
        i = j;
    }
    return 1;
}

}  // namespace

// Only the pages that hold data are zeroed, so clearing a big table that a game touched in a
// few places takes no longer than those places, and the pages stay in memory for the next
// game. Without the page map, a piece is zeroed in place when all of it is in memory and
// handed back otherwise (the system gives zero pages when it is next touched).
void zero_pages(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    unsigned char* const resident = page_scratch.resident;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY);
    char* base = static_cast<char*>(block);
    for (std::size_t at = 0; at < bytes;) {
        const std::size_t length = bytes - at < PIECE_PAGES * page ? bytes - at : PIECE_PAGES * page;
        char* piece = base + at;
        at += length;
        if (zero_mapped_pages(map, piece, length, page)) continue;
        bool all_resident = mincore(piece, length, resident) == 0;
        for (std::size_t i = 0; all_resident && i < (length + page - 1) / page; ++i)
            all_resident = (resident[i] & 1) != 0;
        if (all_resident || madvise(piece, length, MADV_DONTNEED) != 0) std::memset(piece, 0, length);
    }
    if (map >= 0) close(map);
}
#endif
