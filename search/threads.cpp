#include "search/threads.h"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "eval/cache.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "search/timecontrol.h"

PER_THREAD int helper_index;

// A cache line of its own: each helper writes its count at every poll.
struct alignas(64) SearchHelper {
    std::thread thread;
    std::atomic<long long> nodes{0};  // of the current think, as of the helper's last poll
    // Its deepest finished iteration of the current think (depth 0: none yet).
    std::mutex result_lock;
    int result_depth = 0;
    int result_score = 0;
    int result_length = 0;
    Move result_line[MAX_PLY];
};

PER_THREAD std::atomic<long long>* node_count_slot;
PER_THREAD SearchHelper* own_helper;

namespace {

// The main thread's, read by the helpers under `lock` or between a wake and their return to the
// park. Never destroyed: a program that exits while helpers wait leaves them waiting.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;    // a search to start, or the end
    std::condition_variable parked;  // the last busy helper is done
    std::vector<std::unique_ptr<SearchHelper>> helpers;
    int generation = 0;  // searches started
    int busy = 0;        // helpers still searching the current one
    bool ending = false;
    // The search the helpers are woken for.
    Position root;
    int root_deepest = 0;
    int root_engine_side = EMPTY;
    RootMoveFilter root_allowed = nullptr;
    std::atomic<bool> limit_reached{false};  // a helper finished the iteration limit
};
Pool& pool = *new Pool;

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
void helper_main(SearchHelper* self, int index, std::uint32_t cache_entries, int seen, int cache_clears) {
    helper_index = index;
    node_count_slot = &self->nodes;
    own_helper = self;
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
        helper_think(pool.root_deepest, pool.root_engine_side);
        self->nodes.store(nodes, std::memory_order_relaxed);
#ifdef BRENVIK_SEARCH_STATS
        add_search_stats();
#endif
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
        auto h = std::make_unique<SearchHelper>();
        try {
            h->thread = std::thread(helper_main, h.get(), i, eval_cache.count, pool.generation, eval_cache_clears);
        } catch (const std::system_error&) {
            break;
        }
        pool.helpers.push_back(std::move(h));
    }
    return search_threads();
}

bool helper_skips_iteration(int index, int depth, int game_ply) {
    // Helper i takes row (i - 1) % 20: it searches `size` depths, then skips `size`, shifted by
    // `phase`. The rows pair up (phases 0 and 1 of size 1, 0..3 of size 2, ...), so every depth
    // has its share of helpers at any thread count.
    static constexpr int SIZE[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    static constexpr int PHASE[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
    const int row = (index - 1) % 20;
    return (depth + game_ply + PHASE[row]) / SIZE[row] % 2 != 0;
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
        for (auto& h : pool.helpers) {
            h->nodes.store(0, std::memory_order_relaxed);
            std::lock_guard<std::mutex> result_guard(h->result_lock);
            h->result_depth = 0;
        }
        pool.limit_reached = false;
        pool.busy = static_cast<int>(pool.helpers.size());
        ++pool.generation;
    }
    pool.wake.notify_all();
}

void stop_helper_searches() {
    if (pool.helpers.empty()) return;
    // A helper's end of the iteration limit is the search's own end.
    flag_after_park = pool.limit_reached && !stopped_by_input ? 0 : stop_flag.load();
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

void clear_helper_nodes() {
    for (auto& h : pool.helpers) h->nodes.store(0, std::memory_order_relaxed);
}

void record_helper_iteration(int depth, int score, int deepest) {
    SearchHelper& self = *own_helper;
    {
        std::lock_guard<std::mutex> guard(self.result_lock);
        if (depth <= self.result_depth) return;
        self.result_depth = depth;
        self.result_score = score;
        self.result_length = pv_length[0] < MAX_PLY ? pv_length[0] : MAX_PLY;
        // A line of no length still has its move (a root move scored from the table).
        const int kept = self.result_length > 0 ? self.result_length : 1;
        std::memcpy(self.result_line, pv[0], sizeof(Move) * static_cast<std::size_t>(kept));
    }
    if (depth >= deepest) {
        pool.limit_reached = true;
        stop_flag = 1;
    }
}

int take_deeper_helper_result(int depth, int* score) {
    SearchHelper* deepest = nullptr;
    for (auto& h : pool.helpers) {
        std::lock_guard<std::mutex> guard(h->result_lock);
        if (h->result_depth > depth) {
            depth = h->result_depth;
            deepest = h.get();
        }
    }
    if (!deepest) return 0;
    std::lock_guard<std::mutex> guard(deepest->result_lock);
    // Read again: the helper may have finished one more since.
    *score = deepest->result_score;
    pv_length[0] = deepest->result_length;
    const int kept = deepest->result_length > 0 ? deepest->result_length : 1;
    std::memcpy(pv[0], deepest->result_line, sizeof(Move) * static_cast<std::size_t>(kept));
    return deepest->result_depth;
}

void publish_helper_nodes() {
    node_count_slot->store(nodes, std::memory_order_relaxed);
#ifdef BRENVIK_SEARCH_STATS
    long long& counted = search_stats.sorted_nodes;
    if (nodes < counted) counted = 0;
    int ahead = iteration_depth - main_iteration.load(std::memory_order_relaxed);
    ahead = ahead < -3 ? -3 : ahead > 3 ? 3 : ahead;
    search_stats.by_depth[ahead + 3] += nodes - counted;
    counted = nodes;
#endif
}

long long searched_nodes() {
    long long n = nodes;
    for (const auto& h : pool.helpers) n += h->nodes.load(std::memory_order_relaxed);
    return n;
}

#ifdef BRENVIK_SEARCH_STATS
PER_THREAD SearchStats search_stats;
std::atomic<int> main_iteration;

namespace {

std::mutex stats_lock;
SearchStats stats_sums[MAX_SEARCH_THREADS];

// Every thread's sums, one line each, as the program ends.
struct StatsPrinter {
    ~StatsPrinter() {
        park_helpers();
        std::lock_guard<std::mutex> guard(stats_lock);
        for (int i = 0; i < MAX_SEARCH_THREADS; i++) {
            const SearchStats& s = stats_sums[i];
            if (s.nodes == 0) continue;
            std::fprintf(stderr, "stats thread %d nodes %lld probes %lld hits %lld deep_self %lld deep_main %lld "
                         "deep_other %lld stores %lld refused %lld over_thread %lld over_position %lld by_depth",
                         i, s.nodes, s.probes, s.hits, s.deep_hits[0], s.deep_hits[1], s.deep_hits[2], s.stores,
                         s.refused, s.over_other_thread, s.over_other_position);
            for (long long n : s.by_depth) std::fprintf(stderr, " %lld", n);
            std::fprintf(stderr, "\n");
        }
    }
} stats_printer;

}  // namespace

void add_search_stats() {
    search_stats.nodes = nodes;
    std::lock_guard<std::mutex> guard(stats_lock);
    SearchStats& sum = stats_sums[helper_index];
    sum.nodes += search_stats.nodes;
    sum.probes += search_stats.probes;
    sum.hits += search_stats.hits;
    for (int i = 0; i < 3; i++) sum.deep_hits[i] += search_stats.deep_hits[i];
    sum.stores += search_stats.stores;
    sum.refused += search_stats.refused;
    sum.over_other_thread += search_stats.over_other_thread;
    sum.over_other_position += search_stats.over_other_position;
    for (int i = 0; i < 7; i++) sum.by_depth[i] += search_stats.by_depth[i];
    search_stats = SearchStats{};
}
#endif
