// Work over an index range shared by the generator's threads, in chunks taken in turn.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace bitbases {

constexpr std::uint64_t CHUNK = 1 << 14;

template <class F>
void parallel_for(int threads, std::uint64_t total, std::atomic<std::uint64_t>& done, F&& body) {
    std::atomic<std::uint64_t> next{0};
    auto work = [&] {
        for (;;) {
            std::uint64_t begin = next.fetch_add(CHUNK);
            if (begin >= total) return;
            std::uint64_t end = std::min(total, begin + CHUNK);
            body(begin, end);
            done.fetch_add(end - begin, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> pool;
    // No more threads than chunks. The work is shared out as it is taken: when the system starts
    // fewer threads than asked for, the ones started do it all.
    const std::uint64_t chunks = (total + CHUNK - 1) / CHUNK;
    if (static_cast<std::uint64_t>(threads) > chunks) threads = static_cast<int>(std::max<std::uint64_t>(chunks, 1));
    try {
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& t : pool) t.join();
}

// Calls found(k) for every offset k in [begin, end) whose byte in `values` is `code`, in order.
template <class F>
void for_each_byte(const std::uint8_t* values, std::uint64_t begin, std::uint64_t end, std::uint8_t code, F&& found) {
    const std::uint8_t* at = values + begin;
    const std::uint8_t* stop = values + end;
    while ((at = static_cast<const std::uint8_t*>(std::memchr(at, code, stop - at))) != nullptr) {
        found(static_cast<std::uint64_t>(at - values));
        ++at;
    }
}

}  // namespace bitbases
