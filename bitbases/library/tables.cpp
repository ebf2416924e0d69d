/*
 * Finds the bitbase files, checks them and answers probes from them. Loading makes one slot per
 * endgame and encoding, in three runs that follow the same endgame order, so a probe reaches its
 * slot by adding the endgame's number to the start of a run. A slot is opened at load or by the
 * first probe that needs it, on a background thread when its check is long, and its fields are
 * filled before its state is released as READY. Values then come from memory or through the block
 * cache, whose misses end in read_block. No probe may run while the tables are loaded anew or
 * closed, since both destroy the slots.
 */
#include "bitbases/library/tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "bitbases/files.h"
#include "bitbases/table.h"

namespace bitbases {
namespace {

void say_on_stderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Size of an open file, or -1.
long long size_of(std::FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return static_cast<long long>(ftello(file));
#endif
}

// Reads and checks the header of an open file against its endgame; empty when it matches.
std::string read_header(std::FILE* file, const Endgame& eg, std::uint32_t encoding, Header& header) {
    const long long size = size_of(file);
    // Measuring the size left the position at the end. After the header is read the file stands at
    // the byte behind it, where the reading loop of open carries on for a plain file.
    if (size < 0 || !seek_from_start(file, 0)) return "cannot be read";
    if (static_cast<std::size_t>(size) < sizeof(Header) || std::fread(&header, sizeof header, 1, file) != 1)
        return "shorter than its header (" + std::to_string(size) + " bytes)";
    return check_header(header, eg, static_cast<std::uint64_t>(size), encoding);
}

// Bytes read at a time while a file is checked: whole blocks.
constexpr std::size_t CHECK_READ_BYTES = 128 * BLOCK_BYTES;

// What open_packed says when the library is unloaded while it reads.
const std::string STOPPED = "stopped";

int nearest_load_type(int load_type) { return std::clamp(load_type, int{LOAD_CACHED}, int{LOAD_ALL_WHOLE}); }

}  // namespace

Tables::Tables() : say_(say_on_stderr) {}

Tables::~Tables() { close_all(); }

void Tables::stop_checking() {
    {
        std::lock_guard<std::mutex> hold(queue_lock_);
        // Set under the queue's lock, so that the checker cannot test its condition, miss the
        // change and then sleep through the notification. A check already under way sees the flag
        // between two reads and gives up.
        stopping_ = true;
        queue_.clear();
    }
    queue_changed_.notify_all();
    if (checker_.joinable()) checker_.join();
    // Cleared only after the join, when no checker is left to miss it; the next queued slot starts
    // a new thread.
    stopping_ = false;
}

void Tables::check_in_background(Slot& slot) {
    // Stored before the slot is queued: afterwards it could overwrite the READY or REFUSED that
    // the checker had already set.
    slot.state.store(CHECKING, std::memory_order_release);
    {
        std::lock_guard<std::mutex> hold(queue_lock_);
        queue_.push_back(&slot);
        if (!checker_.joinable()) checker_ = std::thread([this] { check_queued(); });
    }
    queue_changed_.notify_one();
}

void Tables::check_queued() {
    for (;;) {
        Slot* slot;
        {
            std::unique_lock<std::mutex> hold(queue_lock_);
            queue_changed_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is used, since a stop empties the queue and front() would
            // have nothing to return.
            if (stopping_) return;
            slot = queue_.front();
            queue_.pop_front();
        }
        // Runs without the queue's lock, so probes can queue other files meanwhile. It does not
        // hold slot.opening either: the state CHECKING keeps the other callers away, as they open
        // only UNTRIED slots.
        open(*slot);
    }
}

void Tables::close_all() {
    // The checker must be gone first, as it may be reading through a slot's file or hold a pointer
    // to a slot about to be destroyed.
    stop_checking();
    for (auto& slot : slots_)
        if (slot->file != nullptr) std::fclose(slot->file);
    slots_.clear();
}

// LOAD_CACHED keeps no endgame whole and LOAD_ALL_WHOLE keeps them all; the load types between
// keep those of at most SMALL_ENDGAME_MEN men.
bool Tables::keeps_whole(const Endgame& eg) const {
    if (load_type_ == LOAD_ALL_WHOLE) return true;
    return load_type_ != LOAD_CACHED && eg.men() <= SMALL_ENDGAME_MEN;
}

void Tables::load(const std::string& folder, std::size_t cache_bytes, int load_type) {
    close_all();
    // Emptied at every load because cached blocks are keyed by slot number, and the same number
    // may now stand for a file in another folder.
    cache_.configure(cache_bytes);
    load_type_ = nearest_load_type(load_type);

    // Indexed by the number of men, kings included, so places 3 to 5 are the ones reported.
    int missing[6] = {}, kept[6] = {};
    int missing_total = 0;
    std::vector<bool> long_mates;
    std::string without_fifty;
    // Opened once here: a file of the wrong size or header is refused at once.
    const auto add = [&](const Endgame& eg, std::uint32_t encoding) -> long long {
        auto slot = std::make_unique<Slot>();
        slot->endgame = &eg;
        slot->encoding = encoding;
        slot->path = folder + (encoding == ENCODING_DTM     ? file_name(eg)
                               : encoding == ENCODING_FIFTY ? fifty_file_name(eg)
                                                            : wdl_file_name(eg));
        const OpenedFile opened = open_regular_file(slot->path);
        Header header{};
        if (opened.missing) {
            slot->state = MISSING;
        } else if (opened.file == nullptr) {
            refuse(*slot, opened.why);
        } else {
            const std::string why = read_header(opened.file, eg, encoding, header);
            std::fclose(opened.file);
            if (!why.empty()) {
                refuse(*slot, why);
            } else {
                // One byte per position for both sides to move, counted uncompressed even for a
                // packed file; ready compares it with background_bytes_.
                slot->data_bytes = 2 * header.positions;
                slot->packed = header.version == PACKED_VERSION;
                // Taken now because probe_wdl may need it for a position whose win/draw/loss page
                // is bad.
                slot->longest_mate = header.longest_mate;
            }
        }
        // The longest mate of a file taken; -1 for none, -2 for one refused.
        const long long longest = slot->state == MISSING    ? -1
                                  : slot->state == REFUSED ? -2
                                                           : static_cast<long long>(header.longest_mate);
        // A slot is added even for a missing or refused file, or the numbers of those after it
        // would shift and probes would read another endgame. The state is read before this line
        // because the move leaves `slot` empty.
        slots_.push_back(std::move(slot));
        return longest;
    };
    for (const Endgame& eg : all_endgames()) {
        ++kept[eg.men()];
        const long long longest = add(eg, ENCODING_DTM);
        if (longest == -1) {
            ++missing[eg.men()];
            ++missing_total;
        }
        // The marks -1 and -2 compare as short mates, so a missing or refused distance file brings
        // no complaint about its fifty-move file. A longest mate of 50 needs none, one of 51 does.
        long_mates.push_back(longest > FIFTY_NEEDED_MOVES);
    }
    // Fifty-move files are made where the mates are long; without one such an endgame is still
    // probed, but a win may be drawn by the rule.
    for (std::size_t k = 0; k < all_endgames().size(); ++k) {
        const Endgame& eg = all_endgames()[k];
        // add must stay the first operand: it makes the slot, and behind the long_mates test it
        // would be skipped for endgames with short mates, breaking the numbering.
        if (add(eg, ENCODING_FIFTY) == -1 && long_mates[k]) without_fifty += (without_fifty.empty() ? "" : " ") + eg.name;
    }
    // Win/draw/loss files where they are; the distance files answer for the others.
    for (const Endgame& eg : all_endgames()) add(eg, ENCODING_WDL);
    if (missing_total > 0) {
        std::string line = "bitbases: no file for " + std::to_string(missing_total) + " of " +
                           std::to_string(all_endgames().size()) + " endgames in " + folder + " (";
        for (int men = 3; men <= 5; ++men) {
            if (men > 3) line += ", ";
            line += std::to_string(missing[men]) + " of " + std::to_string(kept[men]) + " of " + std::to_string(men);
            line += " men";
        }
        say_(line + "); those endgames are not probed");
    }
    if (!without_fifty.empty())
        say_("bitbases: no fifty-move file for " + without_fifty + " in " + folder +
             "; their mates are longer than fifty moves, and a win there may be drawn by the fifty-move rule");
    if (load_type_ == LOAD_SMALL_AT_START) open_all(SMALL_ENDGAME_MEN);
}

void Tables::open_all(int men) {
    for (auto& slot : slots_) {
        // Shares this lock with ready, so a probe and this loop cannot open one slot twice; the
        // state is tested once the lock is held. The file is checked on the calling thread,
        // whatever its size.
        std::lock_guard<std::mutex> hold(slot->opening);
        if (slot->state == UNTRIED && slot->endgame->men() <= men) open(*slot);
    }
}

void Tables::open_endgames(const std::vector<const Endgame*>& endgames) {
    for (auto& slot : slots_) {
        // Compares addresses, not names: the pointers given must point into all_endgames(), as
        // those in the slots do.
        if (std::find(endgames.begin(), endgames.end(), slot->endgame) == endgames.end()) continue;
        std::lock_guard<std::mutex> hold(slot->opening);
        if (slot->state == UNTRIED) open(*slot);
    }
}

void Tables::refuse(Slot& slot, const std::string& why) {
    say_("bitbases: " + slot.path + ": " + why + "; endgame " + slot.endgame->name +
         (slot.encoding == ENCODING_FIFTY ? " is probed without the fifty-move rule"
          : slot.encoding == ENCODING_WDL ? " is probed from its distance files"
                                          : " is not probed"));
    // Final until the next load, since files are opened only from UNTRIED or CHECKING; later
    // probes find the slot refused and cause no second message.
    slot.state.store(REFUSED, std::memory_order_release);
}

// The caller holds slot.opening or has set the state to CHECKING, so one thread at a time fills
// the slot. It ends READY or REFUSED, except when a stop interrupts it: the state then stays as it
// was, because the slot is about to be destroyed.
void Tables::open(Slot& slot) {
    const OpenedFile opened = open_regular_file(slot.path);
    std::FILE* file = opened.file;
    if (file == nullptr) {
        refuse(slot, opened.why);
        return;
    }
    if (slot.encoding == ENCODING_WDL) {
        open_wdl(slot, file);
        return;
    }
    Header header;
    // Read again although load has checked it, because load closed the file and it may have been
    // replaced since.
    std::string why = read_header(file, *slot.endgame, slot.encoding, header);
    const bool whole = keeps_whole(*slot.endgame);
    if (why.empty() && header.version == PACKED_VERSION) {
        why = open_packed(slot, file, header, whole);
        if (stopping_ && why == STOPPED) return;
        if (!why.empty()) {
            // Apart from a stop, open_packed fails before it hands the file to the slot, so
            // closing it is still this method's work.
            if (slot.file == nullptr) std::fclose(file);
            slot.file = nullptr;
            refuse(slot, why);
            return;
        }
        slot.state.store(READY, std::memory_order_release);
        return;
    }
    std::vector<std::uint32_t> block_sums;
    std::vector<std::uint8_t> data;
    if (why.empty()) {
        // The whole data is checked before the first answer; kept when the load type says so.
        const std::uint64_t size = 2 * header.positions;
        if (whole) data.resize(size);
        std::vector<std::uint8_t> piece(whole ? 0 : CHECK_READ_BYTES);
        // Rounded up, as the last block may be short: ten and a half blocks need 11 sums.
        if (!whole) block_sums.reserve(static_cast<std::size_t>((size + BLOCK_BYTES - 1) / BLOCK_BYTES));
        Checksum sum;
        // Pieces are whole blocks except at the end, so block borders fall in the same places as
        // in read_block. A run of 300 blocks is read as 128, 128 and 44.
        for (std::uint64_t at = 0; at < size && why.empty(); at += CHECK_READ_BYTES) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(CHECK_READ_BYTES, size - at));
            std::uint8_t* into = whole ? data.data() + at : piece.data();
            if (std::fread(into, 1, n, file) != n) {
                why = "read failed";
                break;
            }
            sum.update(into, n);
            // Each block's own checksum: what a later read of it through the cache must match.
            if (!whole)
                for (std::size_t b = 0; b < n; b += BLOCK_BYTES)
                    block_sums.push_back(static_cast<std::uint32_t>(checksum(into + b, std::min(BLOCK_BYTES, n - b))));
            // The library is being unloaded or loaded anew: the slot goes with it, unsaid.
            if (stopping_) {
                std::fclose(file);
                return;
            }
        }
        if (why.empty() && sum.value() != header.data_checksum) why = "data checksum mismatch";
    }
    if (!why.empty()) {
        std::fclose(file);
        refuse(slot, why);
        return;
    }
    slot.positions = header.positions;
    if (whole) {
        std::fclose(file);
        slot.whole = std::move(data);
    } else {
        // The flags start false, which make_unique sees to for an array. The file stays open for
        // read_block, and close_all closes it.
        slot.bad_blocks = std::make_unique<std::atomic<bool>[]>(block_sums.size());
        slot.block_sums = std::move(block_sums);
        slot.file = file;
    }
    slot.state.store(READY, std::memory_order_release);
}

// Takes over the file and closes it on every path, since the table answers from memory. A table
// with bad pages still becomes READY: its value() returns false in those pages and probe_wdl turns
// to the distance files.
void Tables::open_wdl(Slot& slot, std::FILE* file) {
    const long long size = size_of(file);
    Header header;
    std::string why = size < 0 ? "cannot be read" : read_header(file, *slot.endgame, slot.encoding, header);
    auto table = std::make_unique<WdlTable>();
    if (why.empty()) why = table->load(file, header, static_cast<std::uint64_t>(size));
    std::fclose(file);
    if (!why.empty()) {
        refuse(slot, why);
        return;
    }
    if (table->bad_pages() > 0)
        say_("bitbases: " + slot.path + ": " + std::to_string(table->bad_pages()) + " page" +
             (table->bad_pages() == 1 ? "" : "s") + " from page " + std::to_string(table->first_bad_page()) +
             " do not match their checksum (damaged); endgame " + slot.endgame->name +
             " is probed from its distance files in their positions");
    slot.positions = header.positions;
    // Worked out once here, so that a probe need not look through the endgame's pieces to know
    // whether its index must be mapped.
    slot.like_pieces = has_like_pieces(*slot.endgame);
    slot.wdl = std::move(table);
    slot.state.store(READY, std::memory_order_release);
}

std::string Tables::open_packed(Slot& slot, std::FILE* file, const Header& header, bool whole) {
    const long long size = size_of(file);
    if (size < 0) return "cannot be read";
    std::string why = read_packed_index(file, header, static_cast<std::uint64_t>(size), slot.index);
    if (!why.empty()) return why;
    if (!packed_supported()) return "a packed file, and this build of the library reads none";
    slot.positions = header.positions;
    slot.block_bytes = slot.index.block_bytes;
    slot.bad_blocks = std::make_unique<std::atomic<bool>[]>(slot.index.blocks);
    // From here the slot owns the file, and read_block below reads through it; positions, block
    // size, index and flags must be set before that too.
    slot.file = file;
    if (!whole) return "";
    // Read whole: every block now, a bad one left unanswered as when read through the cache.
    std::vector<std::uint8_t> data(2 * header.positions), block;
    // `data` begins as zeros, which is the code of a draw. A block that fails leaves its zeros
    // there, so probe_slot must look at bad_blocks before it trusts a value of a packed file kept
    // whole.
    for (std::uint32_t b = 0; b < slot.index.blocks; ++b) {
        if (stopping_) {
            std::fclose(file);
            slot.file = nullptr;
            return STOPPED;
        }
        if (read_block(slot, b, block))
            std::copy(block.begin(), block.end(), data.begin() + static_cast<std::ptrdiff_t>(b) * slot.block_bytes);
    }
    std::fclose(file);
    // Cleared so that close_all does not close the file a second time; probes use `whole` from now
    // on.
    slot.file = nullptr;
    slot.whole = std::move(data);
    return "";
}

bool Tables::read_at(Slot& slot, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
#ifdef _WIN32
    // Seeking and reading share the file's one position, so another thread's seek must not come
    // between them. The pread branch passes its offset with each call and needs no lock.
    std::lock_guard<std::mutex> hold(slot.reading);
    return seek_from_start(slot.file, offset) && std::fread(out, 1, size, slot.file) == size;
#else
    const int fd = fileno(slot.file);
    // pread may return fewer bytes than asked, so the rest is asked for from where it stopped. A
    // result of 0 means the file ends early and counts as a failure.
    while (size > 0) {
        const ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
#endif
}

bool Tables::read_block(Slot& slot, std::uint32_t block, std::vector<std::uint8_t>& out) {
    const std::uint64_t size = 2 * slot.positions;
    if (slot.packed) {
        // Returns without marking the block, as bad_blocks has no entry beyond the index.
        if (block >= slot.index.blocks) return false;
        const PackedIndex& index = slot.index;
        // Each thread its own decompressor and buffer: blocks of one file decompress side by side.
        thread_local Unpacker unpacker;
        thread_local std::vector<std::uint8_t> bytes;
        // The last block may be short: 20000 values in blocks of 8192 leave 3616 for block 2.
        out.resize(index.values_of(block, size));
        // The compressed length is the distance between two ends: with ends 900 and 1500, block 1
        // is 600 bytes starting at 900 in the data.
        bytes.resize(index.end[block] - index.start(block));
        if (read_at(slot, index.data_start + index.start(block), bytes.data(), bytes.size()) &&
            unpacker.unpack(bytes.data(), bytes.size(), index.sum[block], out.data(), out.size()))
            return true;
    } else {
        const std::uint64_t at = static_cast<std::uint64_t>(block) * BLOCK_BYTES;
        if (at >= size) return false;
        out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK_BYTES, size - at)));
        if (read_at(slot, sizeof(Header) + at, out.data(), out.size()) &&
            static_cast<std::uint32_t>(checksum(out.data(), out.size())) == slot.block_sums[block])
            return true;
    }
    // Damaged, or changed or cut short since its check: that block's positions get no answer
    // from now on; the blocks that still match (or were read before) keep answering.
    slot.bad_blocks[block].store(true, std::memory_order_relaxed);
    // exchange lets only the first failure in a slot speak, even when several threads meet bad
    // blocks together; further ones are marked in silence.
    if (!slot.said_bad.exchange(true))
        say_("bitbases: " + slot.path + ": block " + std::to_string(block) +
             (slot.packed ? " does not match its checksum (damaged)"
                          : " no longer matches the file as checked (changed or damaged since)") +
             "; endgame " + slot.endgame->name +
             (slot.encoding == ENCODING_FIFTY ? " is probed without the fifty-move rule" : " is not probed") +
             " in the blocks that do not match");
    return false;
}

Answer Tables::probe(const ProbeMen& men) { return probe_slot(0, men); }

// The fifty-move slots begin after one distance slot per endgame, hence the number of endgames as
// the start.
Answer Tables::probe_fifty(const ProbeMen& men) { return probe_slot(all_endgames().size(), men); }

bool Tables::ready(Slot& slot) {
    // The acquire load pairs with the release store of READY, so a thread that sees READY also
    // sees the fields written before it, and later probes pass without a lock.
    if (slot.state.load(std::memory_order_acquire) == UNTRIED) {
        std::lock_guard<std::mutex> hold(slot.opening);
        // Tested again under the lock, because another thread may have opened or queued the slot
        // while this one waited.
        if (slot.state.load(std::memory_order_acquire) == UNTRIED) {
            // A packed file read through the cache is opened at once: only its index is read; a
            // win/draw/loss file is small and read at once.
            if (slot.encoding != ENCODING_WDL && slot.data_bytes > background_bytes_ &&
                !(slot.packed && !keeps_whole(*slot.endgame)))
                check_in_background(slot);
            else open(slot);
        }
    }
    // False while the slot is CHECKING: the probe goes unanswered instead of waiting for the
    // checker.
    return slot.state.load(std::memory_order_acquire) == READY;
}

int Tables::probe_wdl(const ProbeMen& men) {
    if (men.count == 0) {
        const int files = std::abs(file_of(men.king[WHITE]) - file_of(men.king[BLACK]));
        const int ranks = std::abs(rank_of(men.king[WHITE]) - rank_of(men.king[BLACK]));
        return files > 1 || ranks > 1 ? WDL_DRAW : -1;
    }
    Location at;
    if (!locate(men, at)) return -1;
    const auto k = static_cast<std::size_t>(at.endgame - all_endgames().data());
    const std::size_t n = all_endgames().size();
    // Before any load there are no slots, and the probe ends here as unknown.
    if (2 * n + k >= slots_.size()) return -1;
    Slot& slot = *slots_[2 * n + k];
    std::uint8_t stored;
    if (ready(slot) &&
        slot.wdl->value(static_cast<std::uint64_t>(at.side) * slot.positions +
                            (slot.like_pieces ? like_pieces_index(*at.endgame, at.index) : at.index),
                        stored)) {
        // Nothing is better than a win, so the captures need not be tried, even if the file's
        // value is only part of the answer.
        if (stored == WDL_WIN) return stored;
        // The file may hold less than the value where a capture reaches it.
        const int capture = best_capture(
            men, [](const ProbeMen& after, void* tables) { return static_cast<Tables*>(tables)->probe_wdl(after); },
            this);
        // An unknown capture might be better than the stored value, so the whole answer is
        // unknown. The recursion ends because a capture takes a man off the board, down to bare
        // kings at the latest.
        if (capture == -2) return -1;
        // With no capture the -1 loses to any stored value. A stored loss (0) with a capture that
        // draws (2) gives 2, a draw.
        return std::max<int>(capture, stored);
    }
    // No win/draw/loss file, or a damaged page of it: the distance files tell.
    const Answer dtm = probe_slot(0, men);
    if (!dtm.found) return -1;
    // A draw without the fifty-move rule is a draw with it, so no second file is read.
    if (!is_win(dtm.value) && !is_loss(dtm.value)) return WDL_DRAW;
    const Answer fifty = probe_slot(n, men);
    if (fifty.found) return wdl_of_fifty(fifty.value);
    // Without a fifty-move file only mates within the rule are sure.
    if (slots_[k]->longest_mate > static_cast<std::uint32_t>(FIFTY_NEEDED_MOVES)) return -1;
    return wdl_of_dtm(dtm.value);
}

Answer Tables::probe_slot(std::size_t first, const ProbeMen& men) {
    Location at;
    if (!locate(men, at)) return {};
    const auto number = first + static_cast<std::size_t>(at.endgame - all_endgames().data());
    if (number >= slots_.size()) return {};
    Slot& slot = *slots_[number];
    if (!ready(slot)) return {};

    // Side 1 follows side 0: with 10000 positions per side, index 10000 - 1 of side 1 is offset
    // 19999, which in blocks of 8192 is place 3615 of block 2.
    const std::uint64_t offset = static_cast<std::uint64_t>(at.side) * slot.positions + at.index;
    const auto block = static_cast<std::uint32_t>(offset / slot.block_bytes);
    if (!slot.whole.empty()) {
        // Only a packed file kept whole has flags to test; a plain one was refused outright if its
        // checksum failed, and its bad_blocks was not made.
        if (slot.packed && slot.bad_blocks[block].load(std::memory_order_relaxed)) return {};
        return {true, slot.whole[offset]};
    }
    // A block known to be bad is given up here, without another read of the disk.
    if (slot.bad_blocks[block].load(std::memory_order_relaxed)) return {};
    std::uint8_t value = 0;
    const auto fill = [this, &slot](std::uint32_t, std::uint32_t b, std::vector<std::uint8_t>& out) {
        return read_block(slot, b, out);
    };
    // The slot's number serves as the cache's table number, which keeps the distance and
    // fifty-move blocks of one endgame apart. A single byte is copied out, though a miss reads and
    // checks the whole block.
    if (cache_.read(static_cast<std::uint32_t>(number), block, offset % slot.block_bytes, &value, 1, fill))
        return {true, value};
    return {};
}

}  // namespace bitbases
