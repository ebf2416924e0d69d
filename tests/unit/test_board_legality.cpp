// Set-ups no game can reach are refused before anything changes; zeroed pages read zero.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "board/legality.h"
#include "board/pages.h"
#include "board/position.h"

namespace {

struct SetupCase {
    const char* what;
    const char* text;  // compact set-up text
    int legal;
};

const SetupCase SETUP_CASES[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-", 1},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3w--", 1},
    {"side to move in check", "4k3/8/8/8/8/8/8/4K2rw--", 1},
    {"eight pawns and a promoted queen for a missing one", "4k3/8/8/8/8/8/PPPPPPP1/QQ2K3w--", 1},
    {"two white kings", "4k3/8/8/8/8/8/8/3KK3w--", 0},
    {"no black king", "8/8/8/8/8/8/8/4K3w--", 0},
    {"no king at all", "8/8/8/8/8/8/8/8w--", 0},
    {"seventeen white men", "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3w--", 0},
    {"white pawn on the first rank", "4k3/8/8/8/8/8/8/P3K3w--", 0},
    {"black pawn on the eighth rank", "p3k3/8/8/8/8/8/8/4K3b--", 0},
    {"side not to move in check by a rook", "4k3/8/8/8/8/8/8/4K2rb--", 0},
    {"side not to move in check by a pawn", "4k3/3P4/8/8/8/8/8/4K3w--", 0},
    {"side not to move in check by a knight", "4k3/8/5N2/8/8/8/8/4K3w--", 0},
    {"side not to move in check by a bishop", "4k3/8/8/8/B7/8/8/4K3w--", 0},
    {"kings side by side", "8/8/8/8/8/8/4k3/4K3w--", 0},
    {"nine white pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3w--", 0},
    {"more promoted pieces than missing pawns", "4k3/8/8/8/8/8/PPPPPPPP/QQ2K3w--", 0},
    {"crowded board of queens", "QQQQQ3/Q5KQ/Q4Q1k/Q6Q/Q6Q/Q6Q/Q6Q/1QQQQQQQw--", 0},
    {"a blocked check does not count", "4k3/8/8/8/8/8/8/4KR1rb--", 1},
};

}  // namespace

TEST(SetupLegality, HostileSetups) {
    for (const SetupCase& c : SETUP_CASES) EXPECT_EQ(setup_text_is_legal(c.text), c.legal) << c.what;
}

TEST(SetupLegality, SideLetterDecidesWhoMayBeInCheck) {
    // The same board with either side to move: only the side to move may stand in check.
    EXPECT_EQ(setup_text_is_legal("4k3/8/8/8/8/8/8/r3K3w--"), 1);
    EXPECT_EQ(setup_text_is_legal("4k3/8/8/8/8/8/8/r3K3b--"), 0);
}

TEST(ZeroedPages, ClearingLeavesOnlyZeroBytes) {
    // Some pages written, some only read (mapped but never written), some untouched; a block of
    // many huge pages, and one that ends inside a small page past a huge one.
    for (const std::size_t bytes : {std::size_t{64} << 20, (std::size_t{3} << 20) + 100}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(obtain_zeroed_pages(bytes));
        ASSERT_NE(block, nullptr);
        unsigned sum = 0;
        for (std::size_t i = 0; i < bytes / 4; i += 4096 * 3) block[i + 17] = 0xa5;
        for (std::size_t i = 4096; i < bytes; i += 4096 * 7) sum += block[i];
        block[bytes - 1] = 1;
        EXPECT_EQ(sum, 0u);
        zero_pages(block, bytes);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        // All of it in memory now: cleared in place.
        std::memset(block, 0x5a, bytes);
        zero_pages(block, bytes);
        for (std::size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        release_pages(block, bytes);
    }
}

#ifndef _WIN32
TEST(ZeroedPages, DefaultSizedTablesAreInMemoryBeforeTheFirstSearch) {
    // A first write to a huge page can take tens of milliseconds; the search must not pay it.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t bytes : {std::size_t{4} << 20, std::size_t{32} << 20}) {
        SCOPED_TRACE(bytes);
        void* block = obtain_zeroed_pages(bytes);
        ASSERT_NE(block, nullptr);
        std::vector<unsigned char> resident((bytes + page - 1) / page);
        ASSERT_EQ(mincore(block, bytes, resident.data()), 0);
        std::size_t missing = 0;
        for (const unsigned char r : resident) missing += (r & 1) == 0;
        EXPECT_EQ(missing, 0u);
        const auto* bytes_of = static_cast<const unsigned char*>(block);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < bytes; ++i) nonzero += bytes_of[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        release_pages(block, bytes);
    }
}
#endif
