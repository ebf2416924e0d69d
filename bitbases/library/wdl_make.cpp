/*
 * Turns an endgame's mate-distance table, and its fifty-move table if there is one, into a
 * win/draw/loss file, then checks that file by probing it. One byte array carries the data through
 * the stages, White to move in the first half and Black to move in the second. The stages must
 * keep their order: base values, fifty-move corrections, capture marks, writing, reading back.
 * Each stage but the writing is split over threads by index range.
 */
#include "bitbases/library/wdl_make.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bitbases/table.h"

namespace bitbases {
namespace {

long long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Plain function with an untyped context, so `tables` must point to a Tables object; the caller
// passes `&smaller`.
int value_after(const ProbeMen& after, void* tables) { return static_cast<Tables*>(tables)->probe_wdl(after); }

// Runs f(from, to) on `threads` pieces of [0, total) at once; the first error, or empty.
template <class F>
std::string in_pieces(std::uint64_t total, int threads, F f) {
    std::vector<std::string> why(static_cast<std::size_t>(threads));
    std::vector<std::thread> pieces;
    // Rounded up so that the pieces cover everything: total 10 on 4 threads gives step 3 and
    // pieces 0-3, 3-6, 6-9, 9-10. `threads` must be at least 1, as it is the divisor.
    const std::uint64_t step = (total + static_cast<std::uint64_t>(threads) - 1) / static_cast<std::uint64_t>(threads);
    for (int t = 0; t < threads; ++t)
        pieces.emplace_back([&, t] {
            const std::uint64_t from = std::min(total, step * static_cast<std::uint64_t>(t));
            // Each thread writes only its own slot, so no lock is needed, but `f` itself is shared
            // and runs concurrently.
            why[static_cast<std::size_t>(t)] = f(from, std::min(total, from + step));
        });
    for (auto& p : pieces) p.join();
    // Errors are taken in range order, not by time, after all pieces have ended.
    for (const std::string& w : why)
        if (!w.empty()) return w;
    return "";
}

}  // namespace

std::string make_wdl_file(const Endgame& eg, const std::string& from, const std::string& to, Tables& smaller,
                          int threads, std::uint32_t block) {
    // One file in memory at a time beside the values (a one-pawn 5-men file: 0.8 GB each).
    Table dtm;
    if (!dtm.load(from + file_name(eg), eg)) return dtm.error();
    const bool has_fifty = file_size(from + fifty_file_name(eg)) >= 0;
    if (!has_fifty && dtm.header().longest_mate > static_cast<std::uint32_t>(FIFTY_NEEDED_MOVES))
        return eg.name + ": mates longer than fifty moves and no fifty-move file";
    const std::uint64_t total = 2 * eg.positions;
    std::vector<std::uint8_t> values(total);
    in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) {
        wdl_values(eg, dtm.values().data(), values.data(), a, b);
        return std::string();
    });
    // Copied out because the table is dropped on the next line, while the writer still needs its
    // header.
    const Header dtm_header = dtm.header();
    dtm = Table();
    if (has_fifty) {
        Table fifty;
        if (!fifty.load(from + fifty_file_name(eg), eg, ENCODING_FIFTY)) return fifty.error();
        in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) {
            wdl_apply_fifty(fifty.values().data(), values.data(), a, b);
            return std::string();
        });
    }
    std::string why = in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) {
        return wdl_mark_captures(eg, values.data(), a, b, value_after, &smaller);
    });
    if (!why.empty()) return eg.name + ": " + why;
    const std::string path = to + wdl_file_name(eg);
    why = write_wdl(path, eg, dtm_header, values.data(), block);
    if (!why.empty()) return path + ": " + why;

    // Read back as the engine's library reads it: the file, then the captures it leaves out.
    Tables library;
    library.set_say([](const std::string&) {});
    library.load(to, 0, 0);
    return in_pieces(total, threads, [&](std::uint64_t a, std::uint64_t b) -> std::string {
        for (std::uint64_t i = a; i < b; ++i) {
            ProbeMen men;
            // With 100 positions, i = 130 means Black to move at index 30.
            const int side = i < eg.positions ? WHITE : BLACK;
            if (!wdl_men(eg, side, i % eg.positions, men)) continue;
            // A position held at another order of its like pieces is checked there.
            if (values[i] == WDL_ANY) continue;
            // Only the low three bits are compared; higher bits are masked off, so 10 would count
            // as 2.
            const int want = values[i] & 7;
            const int got = library.probe_wdl(men);
            if (got != want)
                return path + ": index " + std::to_string(i % eg.positions) + (side == WHITE ? " (White" : " (Black") +
                       " to move) reads back as " + std::to_string(got) + ", not " + std::to_string(want);
        }
        return "";
    });
}

}  // namespace bitbases
