/*
 * Keeps blocks in shards, each with a recency list, a map from key to list node and a byte count
 * under one lock. A read that misses releases the lock, runs the caller's fill, then locks again
 * and looks once more before it inserts. Whichever way the block came, it stands at the front of
 * its list when its bytes are copied, still under the lock, as another thread could drop it
 * afterwards.
 */
#include "bitbases/library/cache.h"

#include <cstring>

namespace {

std::uint64_t block_key(std::uint32_t table, std::uint32_t block) {
    // Table in the high half, block in the low half, so no two pairs share a key: table 1, block 2
    // gives 0x100000002.
    return (static_cast<std::uint64_t>(table) << 32) | block;
}

// Spreads neighbouring blocks of one table over the shards.
int shard_of(std::uint64_t key, int shards) {
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<int>((key >> 40) % static_cast<std::uint64_t>(shards));
}

}  // namespace

BlockCache::BlockCache() { configure(0); }

void BlockCache::configure(std::size_t bytes) {
    for (Shard& shard : shards_) {
        std::lock_guard<std::mutex> hold(shard.lock);
        shard.slots.clear();
        shard.where.clear();
        shard.used = 0;
    }
    // Written outside the shard locks, so no read may run during the call.
    shard_budget_ = bytes / SHARDS;
}

bool BlockCache::read(std::uint32_t table, std::uint32_t block, std::size_t offset, void* out, std::size_t length,
                      const Fill& fill) {
    const std::uint64_t key = block_key(table, block);
    Shard& shard = shards_[shard_of(key, SHARDS)];
    const auto copy = [&](const std::vector<std::uint8_t>& data) {
        // Compared by subtraction because offset + length could wrap round.
        if (offset > data.size() || length > data.size() - offset) return false;
        std::memcpy(out, data.data() + offset, length);
        return true;
    };
    {
        std::lock_guard<std::mutex> hold(shard.lock);
        auto found = shard.where.find(key);
        if (found != shard.where.end()) {
            // Splicing moves the node without copying it, so the iterator held in `where` stays
            // valid.
            shard.slots.splice(shard.slots.begin(), shard.slots, found->second);
            return copy(shard.slots.front().data);
        }
    }
    // Read without the shard's lock, so that the shard's other blocks answer meanwhile; a block
    // that fails costs nothing in memory. Two threads may read the same block: one copy stays.
    Slot slot{key, {}};
    if (!fill(table, block, slot.data)) return false;
    std::lock_guard<std::mutex> hold(shard.lock);
    auto found = shard.where.find(key);
    if (found != shard.where.end()) {
        shard.slots.splice(shard.slots.begin(), shard.slots, found->second);
    } else {
        const std::size_t size = slot.data.size();
        // Stops at an empty list too: a block larger than the budget, or any block under a budget
        // of 0, is then kept alone.
        while (!shard.slots.empty() && shard.used + size > shard_budget_) {
            shard.used -= shard.slots.back().data.size();
            shard.where.erase(shard.slots.back().key);
            shard.slots.pop_back();
        }
        shard.slots.push_front(std::move(slot));
        shard.where[key] = shard.slots.begin();
        shard.used += size;
    }
    return copy(shard.slots.front().data);
}

std::size_t BlockCache::blocks() const {
    std::size_t n = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard<std::mutex> hold(shard.lock);
        n += shard.slots.size();
    }
    return n;
}

std::size_t BlockCache::bytes() const {
    std::size_t n = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard<std::mutex> hold(shard.lock);
        n += shard.used;
    }
    return n;
}
