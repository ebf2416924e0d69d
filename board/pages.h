// Large blocks straight from the system: they come zeroed, and clearing one back to zero leaves
// the pages the program never wrote alone, so a big table that a game barely touched clears at
// once and a fresh one costs nothing to clear.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of bytes, all zero and page-aligned; nullptr when the system refuses it. One up to
// the default table size is in memory already (see pages.cpp).
void* obtain_zeroed_pages(std::size_t bytes);
// Gives back a block of obtain_zeroed_pages (nullptr does nothing).
void release_pages(void* block, std::size_t bytes);
// Every byte of the block reads zero afterwards, exactly as after a full memset.
void zero_pages(void* block, std::size_t bytes);

// A table of equal slots in one block of zeroed pages; no slots (nullptr, 0) until replace
// succeeds. Owners wrap it in their own rules (a minimum size, a spare slot while empty).
template <typename Slot>
struct PageTable {
    Slot* slots = nullptr;
    std::uint32_t count = 0;

    std::size_t bytes() const { return static_cast<std::size_t>(count) * sizeof(Slot); }

    // `entries` zeroed slots in place of the old ones; false, with the old ones kept, when
    // entries is 0 or the system refuses the memory.
    bool replace(std::uint32_t entries) {
        if (entries == 0) return false;
        void* block = obtain_zeroed_pages(static_cast<std::size_t>(entries) * sizeof(Slot));
        if (block == nullptr) return false;
        release();
        slots = static_cast<Slot*>(block);
        count = entries;
        return true;
    }

    void release() {
        release_pages(slots, bytes());
        slots = nullptr;
        count = 0;
    }

    // Every slot reads all zero bytes; nothing to do without slots.
    void clear() const {
        if (slots != nullptr) zero_pages(slots, bytes());
    }
};
