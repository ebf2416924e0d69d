// Work over an index range shared by the generator's threads, in chunks taken in turn.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bitbases {

constexpr std::uint64_t CHUNK = 1 << 14;

// Threads kept between calls: a file with pawns is solved in many small slices, each a few
// hundred rounds, and starting threads for every round cost more than the rounds.
class WorkerPool {
  public:
    static WorkerPool& shared() {
        static WorkerPool pool;
        return pool;
    }
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    // Runs `work` on `threads` threads, this one among them, and returns when all are done.
    void run(int threads, const std::function<void()>& work) {
        std::unique_lock<std::mutex> hold(lock_);
        // When the system starts fewer threads than asked for, the ones started do it all.
        try {
            while (static_cast<int>(workers_.size()) < threads - 1) {
                const int number = static_cast<int>(workers_.size());
                workers_.emplace_back([this, number] { serve(number); });
            }
        } catch (const std::system_error&) {
        }
        job_ = &work;
        wanted_ = std::min<int>(threads - 1, static_cast<int>(workers_.size()));
        pending_ = wanted_;
        ++generation_;
        hold.unlock();
        wake_.notify_all();
        work();
        hold.lock();
        done_.wait(hold, [&] { return pending_ == 0; });
        job_ = nullptr;
    }

  private:
    void serve(int number) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (number >= wanted_) continue;
            const std::function<void()>* job = job_;
            hold.unlock();
            (*job)();
            hold.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void()>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int wanted_ = 0, pending_ = 0;
    bool stop_ = false;
};

template <class F>
void parallel_for(int threads, std::uint64_t total, std::atomic<std::uint64_t>& done, F&& body) {
    std::atomic<std::uint64_t> next{0};
    const std::function<void()> work = [&] {
        for (;;) {
            std::uint64_t begin = next.fetch_add(CHUNK);
            if (begin >= total) return;
            std::uint64_t end = std::min(total, begin + CHUNK);
            body(begin, end);
            done.fetch_add(end - begin, std::memory_order_relaxed);
        }
    };
    // No more threads than chunks.
    const std::uint64_t chunks = (total + CHUNK - 1) / CHUNK;
    if (static_cast<std::uint64_t>(threads) > chunks) threads = static_cast<int>(std::max<std::uint64_t>(chunks, 1));
    if (threads <= 1) {
        work();
        return;
    }
    WorkerPool::shared().run(threads, work);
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
