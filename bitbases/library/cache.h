// Blocks of the table files kept in memory, the least recently used dropped first when the
// cache is full. Split into shards with a lock each, so that probes from several threads only
// wait for one another when they need blocks of the same shard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

class BlockCache {
public:
    // Reads block `block` of table `table` into `out` (resized to the block's length); false when
    // the block cannot be read or fails its check.
    using Fill = std::function<bool(std::uint32_t table, std::uint32_t block, std::vector<std::uint8_t>& out)>;

    BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // Drops every block and keeps at most `bytes` of blocks from now on (at least one block per
    // shard is always kept, whatever the size).
    void configure(std::size_t bytes);

    // Copies `length` bytes from `offset` of the block into `out`, reading it with `fill` when
    // it is not in memory. False when the block could not be read or is shorter than asked.
    bool read(std::uint32_t table, std::uint32_t block, std::size_t offset, void* out, std::size_t length,
              const Fill& fill);

    // Blocks in memory and their bytes, for the tests.
    std::size_t blocks() const;
    std::size_t bytes() const;

private:
    static constexpr int SHARDS = 16;

    struct Slot {
        std::uint64_t key;
        std::vector<std::uint8_t> data;
    };
    struct Shard {
        mutable std::mutex lock;
        std::list<Slot> slots;  // most recently used first
        std::unordered_map<std::uint64_t, std::list<Slot>::iterator> where;
        std::size_t used = 0;
    };

    Shard shards_[SHARDS];
    std::size_t shard_budget_ = 0;
};
