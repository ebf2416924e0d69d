// Large blocks straight from the system: they come zeroed, and clearing one back to zero leaves
// the pages the program never wrote alone, so a big table that a game barely touched clears at
// once and a fresh one costs nothing to clear.
#pragma once

#include <cstddef>

// A block of bytes, all zero and page-aligned; nullptr when the system refuses it.
void* obtain_zeroed_pages(std::size_t bytes);
// Gives back a block of obtain_zeroed_pages (nullptr does nothing).
void release_pages(void* block, std::size_t bytes);
// Every byte of the block reads zero afterwards, exactly as after a full memset.
void zero_pages(void* block, std::size_t bytes);
