// Leaf count of the legal-move tree.
#pragma once

#include <cstdint>

std::uint64_t perft(int depth);
