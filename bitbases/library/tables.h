// The library's tables: one slot per endgame, its file found in the folder the engine names,
// checked before any answer is taken from it, then read whole or block by block through the
// cache as the load type says. A block read from disk is checked again against the checksum it
// had when the file was checked, so that a file changed in place gives no answer rather than a
// wrong one. Probes may come from several threads at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bitbases/endgame.h"
#include "bitbases/library/cache.h"
#include "bitbases/packed.h"
#include "bitbases/wdl.h"

namespace bitbases {

// What the load type asks (the engine's `load_type`, 0 by default):
//   0  every file is checked at its endgame's first probe, then read block by block on demand
//      through the cache (memory stays within the cache size);
//   1  as 0, but the files of 3 and 4 men are read whole into memory at their first probe;
//   2  the files of 3 and 4 men are read whole when the library loads, those of 5 men through
//      the cache;
//   3  every file is read whole into memory at its first probe.
// Other values count as the nearest of these.
enum LoadType : int { LOAD_CACHED = 0, LOAD_SMALL_WHOLE = 1, LOAD_SMALL_AT_START = 2, LOAD_ALL_WHOLE = 3 };

// The cache's unit, read from a file at a time, each checked against its checksum taken when the
// file was checked. Small, so that a probe that misses the cache reads and checks little.
constexpr std::size_t BLOCK_BYTES = 4 * 1024;
// Men of the endgames that load types 1 and 2 keep whole.
constexpr int SMALL_ENDGAME_MEN = 4;
// A file with more data than this is checked by a thread of the library after its first probe
// (a 5-men file takes about half a second), its endgame not answered until then, so that the
// search never waits for it; smaller files are checked within the first probe. Not on Windows:
// a DLL's thread cannot be joined while the DLL is being unloaded (the loader lock), so there
// every file is checked within its first probe.
#ifdef _WIN32
constexpr std::uint64_t BACKGROUND_CHECK_BYTES = UINT64_MAX;
#else
constexpr std::uint64_t BACKGROUND_CHECK_BYTES = 16u << 20;
#endif

// The answer of a probe: found and the value byte of the file's encoding (table.h).
struct Answer {
    bool found = false;
    std::uint8_t value = 0;
};

class Tables {
public:
    // Where messages go: one line, without its end. stderr by default.
    using Say = void (*)(const std::string& line);

    Tables();
    ~Tables();
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // Forgets every table and looks for the files in `folder` (joined as the engine joins its
    // library name: without a separator). Says one line for the endgames without a file, one
    // for those whose mates are long and have no fifty-move file, and one for each file refused
    // at once (wrong size or header).
    void load(const std::string& folder, std::size_t cache_bytes, int load_type);
    // The value of a position of three to five men without en passant rights, or not found (no
    // file, a refused file, not a position).
    Answer probe(const ProbeMen& men);
    // The same from the endgame's fifty-move file (table.h's fifty-move byte), for the endgames
    // whose mates can take longer than fifty moves; not found for the others.
    Answer probe_fifty(const ProbeMen& men);

    // The win, draw or loss (wdl.h's WdlValue) of a position for the side to move with no plies
    // since the last capture or pawn move: from its endgame's win/draw/loss file, read whole at its
    // first probe, and the captures that file leaves to the prober; without that file from the
    // distance files. -1 when unknown.
    int probe_wdl(const ProbeMen& men);

    // Checks and opens now every file of up to `men` men not opened yet, as a first probe would.
    void open_all(int men);
    // The same for the files (distance to mate and fifty-move) of the endgames given.
    void open_endgames(const std::vector<const Endgame*>& endgames);

    void set_say(Say say) { say_ = say; }
    // Files with more data than this are checked in the background (tests set it).
    void set_background_bytes(std::uint64_t bytes) { background_bytes_ = bytes; }
    const BlockCache& cache() const { return cache_; }

private:
    enum State : int { UNTRIED, MISSING, REFUSED, CHECKING, READY };

    struct Slot {
        const Endgame* endgame = nullptr;
        std::uint32_t encoding = 0;    // ENCODING_DTM, ENCODING_FIFTY or ENCODING_WDL
        std::uint32_t longest_mate = 0;  // from the header
        std::string path;
        std::atomic<int> state{UNTRIED};
        std::mutex opening;            // held while the file is checked and opened
        std::uint64_t positions = 0;   // per side to move
        std::uint64_t data_bytes = 0;  // from the header, when the library loads
        std::vector<std::uint8_t> whole;  // the data, when read whole
        std::FILE* file = nullptr;     // else the open file, read through the cache
        std::mutex reading;            // one block read at a time per file, where reads share a position
        // For a plain file read through the cache: each block's checksum taken at the check.
        std::vector<std::uint32_t> block_sums;  // low 32 bits of checksum()
        // A packed file (format version 2): its index, read with the header; nothing else is
        // read before the first answer, each block is checked when it is read.
        bool packed = false;
        PackedIndex index;
        std::uint32_t block_bytes = BLOCK_BYTES;  // values of a cache block
        // The blocks that failed their check (never answered again), and whether it was said.
        std::unique_ptr<std::atomic<bool>[]> bad_blocks;
        std::atomic<bool> said_bad{false};
        // A win/draw/loss file, read whole.
        std::unique_ptr<WdlTable> wdl;
        bool like_pieces = false;  // its positions read at the least index of their like pieces' orders
    };

    bool keeps_whole(const Endgame& eg) const;
    // A slot of each endgame: its distance-to-mate file, then the fifty-move files, then the
    // win/draw/loss files.
    Answer probe_slot(std::size_t first, const ProbeMen& men);
    // Opens the slot's file at its first probe; whether it answers now.
    bool ready(Slot& slot);
    void open_wdl(Slot& slot, std::FILE* file);
    // Checks the file of a slot (header, size, data checksum) and makes it READY or REFUSED.
    void open(Slot& slot);
    // Reads a block of a cached file; false when it cannot be read or no longer matches its
    // checksum (the block is then marked bad and the file's one line said).
    bool read_block(Slot& slot, std::uint32_t block, std::vector<std::uint8_t>& out);
    // Reads bytes at an offset of a slot's open file: from several threads at once where the
    // system reads at an offset (pread), else one at a time.
    static bool read_at(Slot& slot, std::uint64_t offset, std::uint8_t* out, std::size_t size);
    // Opens a packed file: its index checked, its blocks read whole when the load type says so.
    std::string open_packed(Slot& slot, std::FILE* file, const Header& header, bool whole);
    void refuse(Slot& slot, const std::string& why);
    // Hands the slot (CHECKING from now on) to the checking thread, started when first needed.
    void check_in_background(Slot& slot);
    void check_queued();
    void stop_checking();
    void close_all();

    std::vector<std::unique_ptr<Slot>> slots_;
    BlockCache cache_;
    int load_type_ = LOAD_CACHED;
    Say say_;
    std::uint64_t background_bytes_ = BACKGROUND_CHECK_BYTES;
    std::thread checker_;
    std::mutex queue_lock_;
    std::condition_variable queue_changed_;
    std::deque<Slot*> queue_;
    std::atomic<bool> stopping_{false};
};

}  // namespace bitbases
