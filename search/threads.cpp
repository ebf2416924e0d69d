#include "search/threads.h"

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "eval/cache.h"
#include "search/search.h"
#include "search/think.h"
#include "search/timecontrol.h"

PER_THREAD int helper_index;

namespace {

struct Helper {
    std::thread thread;
    std::atomic<long long> nodes{0};  // of the current think, as of the helper's last poll
};

// The main thread's, read by the helpers under `lock` or between a wake and their return to the
// park. Never destroyed: a program that exits while helpers wait leaves them waiting.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;    // a search to start, or the end
    std::condition_variable parked;  // the last busy helper is done
    std::vector<std::unique_ptr<Helper>> helpers;
    int generation = 0;  // searches started
    int busy = 0;        // helpers still searching the current one
    bool ending = false;
    // The search the helpers are woken for.
    Position root;
    int root_deepest = 0;
    int root_engine_side = EMPTY;
    RootMoveFilter root_allowed = nullptr;
};
Pool& pool = *new Pool;

PER_THREAD std::atomic<long long>* node_count_slot;

// The main thread's: helpers told to stop and not yet waited for, and the stop flag that the
// main search left.
bool unwinding;
int flag_after_park;

// The board and the records of the moves that led to it; the records past hply are scratch.
void copy_position(Position& to, const Position& from) {
    std::memcpy(&to, &from, offsetof(Position, history));
    std::memcpy(to.history, from.history, sizeof(HistoryRecord) * static_cast<std::size_t>(from.hply));
    std::memcpy(to.variant, from.variant, sizeof to.variant);
}

// seen, cache_clears: the search count and the cache clears as the helper is started.
void helper_main(Helper* self, int index, std::uint32_t cache_entries, int seen, int cache_clears) {
    helper_index = index;
    node_count_slot = &self->nodes;
    allocate_eval_cache(cache_entries);
    std::unique_lock<std::mutex> guard(pool.lock);
    for (;;) {
        pool.wake.wait(guard, [&] { return pool.ending || pool.generation != seen; });
        if (pool.ending) break;
        seen = pool.generation;
        // A position set up since the last search emptied the main thread's cache: this one too.
        const bool cache_cleared = cache_clears != eval_cache_clears;
        cache_clears = eval_cache_clears;
        guard.unlock();
        if (cache_cleared) eval_cache.clear();
        copy_position(pos, pool.root);
        root_move_allowed = pool.root_allowed;
        helper_think(index, pool.root_deepest, pool.root_engine_side);
        self->nodes.store(nodes, std::memory_order_relaxed);
        guard.lock();
        if (--pool.busy == 0) pool.parked.notify_all();
    }
    guard.unlock();
    eval_cache.release();
}

void end_helpers() {
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.ending = true;
    }
    pool.wake.notify_all();
    for (auto& h : pool.helpers) h->thread.join();
    pool.helpers.clear();
    pool.ending = false;
}

}  // namespace

int set_search_threads(int count) {
    park_helpers();
    if (count < 1) count = 1;
    if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
    if (static_cast<std::size_t>(count) == pool.helpers.size() + 1) return count;
    end_helpers();
    for (int i = 1; i < count; i++) {
        auto h = std::make_unique<Helper>();
        try {
            h->thread = std::thread(helper_main, h.get(), i, eval_cache.count, pool.generation, eval_cache_clears);
        } catch (const std::system_error&) {
            break;
        }
        pool.helpers.push_back(std::move(h));
    }
    return search_threads();
}

int search_threads() { return static_cast<int>(pool.helpers.size()) + 1; }

void start_helper_searches(int deepest, int engine_side) {
    if (pool.helpers.empty()) return;
    park_helpers();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        copy_position(pool.root, pos);
        pool.root_deepest = deepest;
        pool.root_engine_side = engine_side;
        pool.root_allowed = root_move_allowed;
        for (auto& h : pool.helpers) h->nodes.store(0, std::memory_order_relaxed);
        pool.busy = static_cast<int>(pool.helpers.size());
        ++pool.generation;
    }
    pool.wake.notify_all();
}

void stop_helper_searches() {
    if (pool.helpers.empty()) return;
    flag_after_park = stop_flag;
    stop_flag = 1;
    unwinding = true;
}

void park_helpers() {
    if (!unwinding) return;
    {
        std::unique_lock<std::mutex> guard(pool.lock);
        pool.parked.wait(guard, [] { return pool.busy == 0; });
    }
    unwinding = false;
    stop_flag = flag_after_park;
}

void publish_helper_nodes() { node_count_slot->store(nodes, std::memory_order_relaxed); }

long long searched_nodes() {
    long long n = nodes;
    for (const auto& h : pool.helpers) n += h->nodes.load(std::memory_order_relaxed);
    return n;
}
