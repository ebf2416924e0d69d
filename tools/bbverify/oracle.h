// Debian's Gaviota tables as an oracle for the 3-men files.
#pragma once

#include <cstdint>
#include <string>

#include "bitbases/endgame.h"

// Opens the Gaviota tables in `folder`; false when they cannot be used. Each process opens its
// own: a forked one would share the file offsets of its parent's.
bool open_oracle(const std::string& folder);
void close_oracle();
// Whether Gaviota gives the position the same value as the file's byte `stored`; `plies` is
// Gaviota's distance to mate (0 for a draw).
bool oracle_matches(const bitbases::ProbeMen& men, std::uint8_t stored, int& plies);
