// Making a win/draw/loss file from an endgame's distance files, checked as the library reads it.
#pragma once

#include <cstdint>
#include <string>

#include "bitbases/endgame.h"
#include "bitbases/library/tables.h"
#include "bitbases/wdl.h"

namespace bitbases {

// Makes TO/<name>.bvw from FROM's distance-to-mate file (and fifty-move file, which an endgame
// whose mates are longer than fifty moves needs), on `threads` threads, then reads every position
// back through a library loaded on TO and compares it. `smaller` answers for the endings the
// captures lead to (a library loaded on TO after their files were made). Empty when made and
// read back the same, else why not. FROM and TO end with a separator.
std::string make_wdl_file(const Endgame& eg, const std::string& from, const std::string& to, Tables& smaller,
                          int threads, std::uint32_t block = WDL_BLOCK_BYTES);

}  // namespace bitbases
