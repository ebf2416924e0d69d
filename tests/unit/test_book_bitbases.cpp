#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "board/config.h"
#include "board/position.h"
#include "book/bitbases.h"
#include "test_book_position.h"

namespace {

// The arguments of the last call of the probe, and what it answers.
struct ProbeCall {
    int calls;
    // Kept in the order of the probe's parameters: player, both kings, then three pairs of piece
    // and square. An unused pair is 0, 0.
    int args[9];
    int answer;
};
ProbeCall recorded;

// Takes the same nine integers as the library's entry point, so it can stand in egbb_probe. The
// test sets recorded.answer before the call and reads the arguments afterwards.
int recording_probe(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                    int square2, int piece3, int square3) {
    ++recorded.calls;
    const int args[9] = {player, white_king, black_king, piece1, square1, piece2, square2, piece3, square3};
    std::memcpy(recorded.args, args, sizeof args);
    return recorded.answer;
}

// What the fifty-move probe answers, and how often it was asked.
int fifty_answer, fifty_calls;
int fake_fifty_probe(int, int, int, int, int, int, int, int, int) {
    ++fifty_calls;
    return fifty_answer;
}

// What the win/draw/loss probe answers, and how often it was asked.
int wdl_answer, wdl_calls;
int fake_wdl_probe(int, int, int, int, int, int, int, int, int) {
    ++wdl_calls;
    return wdl_answer;
}

// A folder of the build tree beside tests/, such as "egbb/" where the stand-in library is.
std::string build_folder(const char* name) {
    char exe[4096];
    // readlink writes no terminating null, so the string below is built from the returned length.
    // One byte is held back from the buffer size.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/'));  // .../tests
    // Cuts the path twice, first the program's name and then its folder: /b/tests/prog becomes
    // /b/tests, then /b, and "egbb" gives /b/egbb/. The closing slash is needed because file names
    // are appended to the result directly.
    return path.substr(0, path.rfind('/')) + "/" + name + "/";
}

bool library_built(const std::string& folder) { return access((folder + "egbbso.so").c_str(), R_OK) == 0; }

// Whether the 3- and 4-men files the tests read are in the folder.
bool files_made(const std::string& folder) {
    for (const char* name : {"kqk", "krk", "kpk", "kbnk", "kqkr", "krkn", "kpkp"})
        if (access((folder + name + ".bvk").c_str(), R_OK) != 0) return false;
    return true;
}

class BitbaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = settings;
        recorded = ProbeCall{0, {}, 0};
    }
    void TearDown() override {
        if (bitbases_loaded) unload_bitbases();
        egbb_probe = nullptr;
        egbb_probe_fifty = nullptr;
        egbb_probe_wdl = nullptr;
        settings = saved;
    }
    EngineSettings saved;
};

}  // namespace

TEST_F(BitbaseTest, PositionBecomesTheProbeArguments) {
    struct Case {
        const char* name;
        const char* placement;
        int side;
        int args[9];
    };
    const Case cases[] = {
        {"king e1, king e8, rook a1, White to move", "4k3/8/8/8/8/8/8/R3K3", WHITE, {0, 4, 60, 3, 0, 0, 0, 0, 0}},
        {"the same with Black to move", "4k3/8/8/8/8/8/8/R3K3", BLACK, {1, 4, 60, 3, 0, 0, 0, 0, 0}},
        {"bare kings", "8/8/3k4/8/8/8/8/7K", WHITE, {0, 7, 43, 0, 0, 0, 0, 0, 0}},
        {"every White code in board order", "k7/1Q6/8/8/8/8/6NK/8", WHITE, {0, 15, 56, 2, 49, 5, 14, 0, 0}},
        {"Black pieces, listed from a8 towards h1", "q6k/8/8/3b4/8/8/p7/4K3", BLACK,
         {1, 4, 63, 8, 56, 10, 35, 12, 8}},
    };
    egbb_probe = recording_probe;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place_position(c.placement, c.side);
        recorded.calls = 0;
        recorded.answer = EGBB_MATE - 7;
        int score = 0;
        EXPECT_EQ(probe_bitbases(&score), 1);
        EXPECT_EQ(score, EGBB_MATE - 7);
        ASSERT_EQ(recorded.calls, 1);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(recorded.args[i], c.args[i]) << "argument " << i;
    }
}

TEST_F(BitbaseTest, AnswersOfTheProbe) {
    egbb_probe = recording_probe;
    place_position("4k3/8/8/8/8/8/8/R3K3", WHITE);
    struct Case {
        int answer, found;
    };
    // EGBB_NOT_FOUND is the one answer here that counts as a miss. A 0 is a real result, a draw,
    // and must be reported as found. The 77 put into score shows that a miss leaves the caller's
    // variable untouched.
    for (Case c : {Case{EGBB_NOT_FOUND, 0}, Case{0, 1}, Case{-32760, 1}, Case{32751, 1}}) {
        recorded.answer = c.answer;
        int score = 77;
        EXPECT_EQ(probe_bitbases(&score), c.found);
        EXPECT_EQ(score, c.found ? c.answer : 77);
    }
    // Four pieces besides the kings: not asked at all.
    place_position("4k3/8/8/8/8/8/PPP5/R3K3", WHITE);
    // The rook and three pawns are one piece more than the three pairs of arguments can hold, so
    // the position must be turned down before the call.
    recorded.calls = 0;
    int score = 0;
    EXPECT_EQ(probe_bitbases(&score), 0);
    EXPECT_EQ(recorded.calls, 0);
    // Rights the library cannot be told of: castling, or an en passant capture on offer.
    struct Rights {
        const char* name;
        const char* placement;
        int side, castle, ep, asked;
    };
    // A pawn that could capture stands beside the pushed one: with e3 = 44 the pushed pawn is on
    // e4 = 36 and the taker on d4 = 35. The last case shows why the files must be compared as
    // well: h5 = 31 and a4 = 32 are neighbours by number but lie on opposite edges of the board.
    const Rights rights[] = {
        {"White may castle", "4k3/8/8/8/8/8/8/R3K3", WHITE, CASTLE_WQ, NO_SQUARE, 0},
        {"Black may take e3 en passant", "4k3/8/8/8/3pP3/8/8/4K3", BLACK, 0, 44, 0},
        {"White may take d6 en passant", "4k3/8/8/3pP3/8/8/8/4K3", WHITE, 0, 19, 0},
        {"no pawn beside the pushed one", "4k3/8/8/8/p3P3/8/8/4K3", BLACK, 0, 44, 1},
        {"a pawn beside across the board's edge", "4k3/8/8/7p/P7/8/8/4K3", BLACK, 0, 40, 1},
    };
    for (const Rights& c : rights) {
        SCOPED_TRACE(c.name);
        place_position(c.placement, c.side);
        // The placement text carries no rights, so they are written into pos after the pieces are
        // placed.
        pos.castle = c.castle;
        pos.ep = c.ep;
        recorded.calls = 0;
        // One value serves as result and as call count. That works because recorded.answer still
        // holds 32751 from the loop above, so a probe that is asked also finds something.
        EXPECT_EQ(probe_bitbases(&score), c.asked);
        EXPECT_EQ(recorded.calls, c.asked);
    }
    // Without a library there is nothing to ask.
    egbb_probe = nullptr;
    place_position("4k3/8/8/8/8/8/8/R3K3", WHITE);
    EXPECT_EQ(probe_bitbases(&score), 0);
}

TEST_F(BitbaseTest, FiftyMoveRuleDrawsWhatCannotBeWonInTime) {
    struct Case {
        const char* name;
        int answer, fifty, plies_played, score, fifty_asked, found = 1;
    };
    const Case cases[] = {
        {"a win the rule leaves alone", 32700, EGBB_FIFTY + 30, 10, 32700, 1},
        {"a win whose capture comes on the hundredth ply", 32700, EGBB_FIFTY + 30, 70, 32700, 1},
        // Drawn by the rule: 64 less a quarter for each of the 67 plies to mate.
        {"a win whose capture would come a ply too late", 32700, EGBB_FIFTY + 30, 71, 48, 1},
        {"a loss the rule saves", -32700, -(EGBB_FIFTY + 40), 61, -48, 1},
        {"a loss that comes in time", -32700, -(EGBB_FIFTY + 40), 60, -32700, 1},
        {"a win the rule draws even from a fresh count", 32700, 0, 0, 48, 1},
        {"the nearest such win", EGBB_MATE - 1, 0, 0, EGBB_RULE_DRAWN_TOP, 1},
        {"the farthest", EGBB_MATE - 253, 0, 0, EGBB_RULE_DRAWN, 1},
        {"a draw is not asked about", 0, EGBB_FIFTY + 1, 0, 0, 0},
        // No fifty-move file for the endgame: a mate only when it comes within the rule; past
        // it, a capture or pawn move on the way may still keep the win, which the search finds.
        {"no fifty-move file, the mate on the hundredth ply", 32700, EGBB_NOT_FOUND, 33, 32700, 1},
        {"no fifty-move file, the mate a ply too late", 32700, EGBB_NOT_FOUND, 34, 77, 1, 0},
        {"no fifty-move file, a loss the rule may save", -32700, EGBB_NOT_FOUND, 99, 77, 1, 0},
        {"no fifty-move file, mated with the count run out", -EGBB_MATE, EGBB_NOT_FOUND, 100, -EGBB_MATE, 1},
        {"no fifty-move file, a draw", 0, EGBB_NOT_FOUND, 500, 0, 0},
    };
    egbb_probe = recording_probe;
    for (EgbbProbeFunction fifty_probe : {fake_fifty_probe, static_cast<EgbbProbeFunction>(nullptr)}) {
        // A library without the fifty-move probe is one with no fifty-move file at all.
        egbb_probe_fifty = fifty_probe;
        for (const Case& c : cases) {
            if (!fifty_probe && c.fifty != EGBB_NOT_FOUND) continue;
            SCOPED_TRACE(std::string(c.name) + (fifty_probe ? "" : ", no fifty-move probe"));
            place_position("1n2k3/8/8/8/8/8/8/1BB1K3", WHITE);
            pos.fifty = c.plies_played;
            recorded.answer = c.answer;
            fifty_answer = c.fifty;
            fifty_calls = 0;
            int score = 77;
            EXPECT_EQ(probe_bitbases(&score), c.found);
            EXPECT_EQ(score, c.score);
            EXPECT_EQ(fifty_calls, fifty_probe ? c.fifty_asked : 0);
        }
    }
}

// Off the main line the search takes the win/draw/loss answer where it settles the node (a draw,
// a result the rule draws); a win or loss, and the main line, take the distance.
TEST_F(BitbaseTest, SearchAsksWinDrawLossOffTheMainLine) {
    struct Case {
        const char* name;
        int pv_node, wdl, plies_played, score, distance_asked;
    };
    const Case cases[] = {
        {"a draw", 0, 0, 0, 0, 0},
        {"a draw with plies played", 0, 0, 40, 0, 0},
        {"a win the rule draws", 0, 1, 0, EGBB_RULE_DRAWN, 0},
        {"a loss the rule saves, plies played", 0, -1, 30, -EGBB_RULE_DRAWN, 0},
        {"a win: the distance", 0, 2, 0, 32700, 1},
        {"a loss: the distance", 0, -2, 10, 32700, 1},
        {"not known: the distance", 0, EGBB_NOT_FOUND, 0, 32700, 1},
        {"the main line: the distance", 1, 0, 0, 32700, 1},
    };
    egbb_probe = recording_probe;
    egbb_probe_wdl = fake_wdl_probe;
    recorded.answer = 32700;  // a mate the rule leaves alone (no fifty-move probe: a short one)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place_position("1n2k3/8/8/8/8/8/8/1BB1K3", WHITE);
        pos.fifty = c.plies_played;
        wdl_answer = c.wdl;
        wdl_calls = 0;
        recorded.calls = 0;
        int score = 77;
        EXPECT_EQ(probe_bitbases_in_search(&score, c.pv_node), 1);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(recorded.calls, c.distance_asked);
        EXPECT_EQ(wdl_calls, c.pv_node ? 0 : 1);
    }
    // Without the entry point the distance answers everywhere.
    egbb_probe_wdl = nullptr;
    recorded.calls = 0;
    int score = 0;
    EXPECT_EQ(probe_bitbases_in_search(&score, 0), 1);
    EXPECT_EQ(score, 32700);
    EXPECT_EQ(recorded.calls, 1);
}

TEST_F(BitbaseTest, LibraryNameJoinsThePathUnchanged) {
    // The longest setting has SETTING_TEXT_SIZE - 1 characters. With the nine of "egbbso.so" and
    // the null it needs SETTING_TEXT_SIZE + 9 bytes, so this buffer holds any valid result.
    char name[SETTING_TEXT_SIZE + 16];
    ASSERT_EQ(egbb_library_name("./egbb/", name, sizeof name), 1);
    EXPECT_STREQ(name, "./egbb/egbbso.so");
    ASSERT_EQ(egbb_library_name("tables", name, sizeof name), 1);
    EXPECT_STREQ(name, "tablesegbbso.so");
    std::string longest(SETTING_TEXT_SIZE - 1, 'x');
    ASSERT_EQ(egbb_library_name(longest.c_str(), name, sizeof name), 1);
    EXPECT_EQ(std::strlen(name), longest.size() + std::strlen("egbbso.so"));
    EXPECT_EQ(egbb_library_name(longest.c_str(), name, 40), 0);
    // A settings field filled to its last byte has no null in it. The search for the end must stop
    // at SETTING_TEXT_SIZE and report failure, not read on past the array.
    char unterminated[SETTING_TEXT_SIZE];
    std::memset(unterminated, 'y', sizeof unterminated);
    EXPECT_EQ(egbb_library_name(unterminated, name, sizeof name), 0);
}

TEST_F(BitbaseTest, MissingLibraryIsReported) {
    struct Case {
        const char* path;
        int megabytes, bytes;
    };
    const Case cases[] = {
        {"/nonexistent/", 32, 33554432},
        {"/nonexistent", 0, 0},
        {"", 4096, (INT_MAX / 1048576) * 1048576},
        {"/nonexistent/", -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::strcpy(settings.egbb_path, c.path);
        settings.egbb_cache_size = c.megabytes;
        testing::internal::CaptureStdout();
        load_bitbases();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "EgbbProbe not Loaded!\n");
        EXPECT_EQ(bitbases_loaded, 0);
        EXPECT_EQ(egbb_probe, nullptr);
        // The setting stays in MB (the options show it); the library is given bytes.
        EXPECT_EQ(settings.egbb_cache_size, c.megabytes);
        EXPECT_EQ(bitbase_cache_bytes(c.megabytes), c.bytes);
    }
}

TEST_F(BitbaseTest, LibraryWithoutTheProbeEntryPointIsReported) {
    std::string folder = build_folder("egbb-incomplete");
    if (!library_built(folder)) GTEST_SKIP() << "no test library in " << folder;
    std::strcpy(settings.egbb_path, folder.c_str());
    testing::internal::CaptureStdout();
    load_bitbases();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EgbbProbe not Loaded!\n");
    EXPECT_EQ(bitbases_loaded, 0);
    // The handle has to be null again here, because TearDown unloads only when bitbases_loaded is
    // set and would leave an open library behind.
    EXPECT_EQ(egbb_library, nullptr);
}

// The library of the build tree on the files made beside it (the 3- and 4-men ones): a table of
// known positions of each kind, as the search would probe them. Mates count in plies from the
// probed position; the loser's score is the negated one.
TEST_F(BitbaseTest, LibraryScoresKnownPositions) {
    std::string folder = build_folder("egbb");
    if (!library_built(folder) || !files_made(folder)) GTEST_SKIP() << "no library or 3- and 4-men files in " << folder;
    std::strcpy(settings.egbb_path, folder.c_str());
    settings.egbb_cache_size = 32;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    load_bitbases();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Only the 5-men files may be missing, said in one line.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.empty() || said.find("(0 of 5 of 3 men, 0 of 30 of 4 men,") != std::string::npos) << said;
    ASSERT_EQ(bitbases_loaded, 1);
    EXPECT_EQ(settings.egbb_cache_size, 32);

    struct Case {
        const char* name;
        const char* placement;
        int side;
        int found, score;
    };
    const Case cases[] = {
        {"KRK mate in one ply", "6k1/8/6K1/8/8/8/8/R7", WHITE, 1, 32766},
        {"KRK, the losing side to move: mated in four plies", "6k1/8/6K1/8/8/8/8/R7", BLACK, 1, -(32767 - 4)},
        {"KQK already mated", "6k1/6Q1/6K1/8/8/8/8/8", BLACK, 1, -32767},
        {"KQK stalemate", "7k/8/6QK/8/8/8/8/8", BLACK, 1, 0},
        {"KQK Black mates in one", "8/8/8/8/7q/8/2k5/K7", BLACK, 1, 32767 - 1},
        {"KPK rook pawn draw", "K7/P1k5/8/8/8/8/8/8", WHITE, 1, 0},
        {"KPK won with the opposition", "4k3/8/4K3/4P3/8/8/8/8", WHITE, 1, 32767 - 21},
        {"KPK the defender holds the opposition", "8/8/8/8/3k4/8/3P4/3K4", WHITE, 1, 0},
        {"bare kings", "8/8/3k4/8/8/8/8/7K", WHITE, 1, 0},
        {"KBNK mate in 30 moves", "8/8/8/3k4/8/8/8/KBN5", WHITE, 1, 32767 - 59},
        {"KBNK the same, the lone king to move", "8/8/8/3k4/8/8/8/KBN5", BLACK, 1, -(32767 - 60)},
        {"KBNK with Black's pieces, ranks mirrored", "kbn5/8/8/8/3K4/8/8/8", BLACK, 1, 32767 - 59},
        {"KQKR won", "3k4/8/3K4/8/8/8/7r/1Q6", BLACK, 1, -(32767 - 52)},
        {"KQKR mate in one", "3k4/8/3K4/8/8/8/7r/1Q6", WHITE, 1, 32767 - 1},
        {"KQKR the rook forks: drawn", "8/8/8/3k4/3r4/8/8/KQ6", BLACK, 1, 0},
        {"KQKR with White's rook against Black's queen", "kq6/8/8/3R4/3K4/8/8/8", WHITE, 1, 0},
        {"KRKN won: the knight cut off in the corner", "8/8/8/8/8/k7/8/n1K1R3", WHITE, 1, 32767 - 43},
        {"KRKN drawn", "8/8/8/3k4/3n4/8/8/KR6", WHITE, 1, 0},
        {"KRKB drawn", "8/8/4k3/8/8/2b5/8/KR6", WHITE, 1, 0},
        {"KBBK won", "8/8/8/3k4/8/8/8/KBB5", WHITE, 1, 32767 - 33},
        {"KNNK drawn", "8/8/8/3k4/8/8/8/KNN5", WHITE, 1, 0},
        {"KQKQ drawn", "8/8/3q4/3k4/8/8/8/KQ6", WHITE, 1, 0},
        {"KPKP: a pawn each, the ending of Black's file", "8/8/8/8/pP6/8/8/K6k", BLACK, 1, -(32767 - 30)},
        {"five men without their file", "4k3/8/8/8/8/8/P7/RB2K3", WHITE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place_position(c.placement, c.side);
        int score = 99;
        EXPECT_EQ(probe_bitbases(&score), c.found);
        if (c.found) {
            EXPECT_EQ(score, c.score);
        }
    }

    EXPECT_EQ(unload_bitbases(), 1);
    EXPECT_EQ(bitbases_loaded, 0);
    EXPECT_EQ(egbb_probe, nullptr);
    EXPECT_EQ(egbb_library, nullptr);
}

// Damaged files beside a copy of the library: each is refused with one line naming it and what
// is wrong, its endgame answers nothing, and the sound files still answer.
TEST_F(BitbaseTest, DamagedFilesAreRefusedWithTheirMessage) {
    std::string folder = build_folder("egbb");
    if (!library_built(folder) || !files_made(folder)) GTEST_SKIP() << "no library or 3- and 4-men files in " << folder;
    auto bytes_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    auto write = [&](const char* name, const std::string& bytes) {
        // The stream is a temporary, so it is closed and its bytes are written out at the end of
        // this statement, before load_bitbases reads the folder.
        std::ofstream(temp.path() + "/" + name, std::ios::binary) << bytes;
    };
    write("egbbso.so", bytes_of(folder + "egbbso.so"));
    write("kpk.bvk", bytes_of(folder + "kpk.bvk"));
    std::string kqk = bytes_of(folder + "kqk.bvk");
    // This must come before the byte of kqk is changed below, so that the wrong name is the one
    // thing the loader can object to in this file.
    write("kbk.bvk", kqk);  // another endgame's file under this name
    std::string krk = bytes_of(folder + "krk.bvk");
    write("krk.bvk", krk.substr(0, krk.size() - 1000));
    // Flips one bit in the middle of the file. The length stays right, so the damage shows up in
    // the checksum of the data and not in the size check that catches krk.
    kqk[kqk.size() / 2] = static_cast<char>(kqk[kqk.size() / 2] ^ 4);
    write("kqk.bvk", kqk);

    std::strcpy(settings.egbb_path, (temp.path() + "/").c_str());
    testing::internal::CaptureStderr();
    load_bitbases();
    ASSERT_EQ(bitbases_loaded, 1);
    const std::string at_load = testing::internal::GetCapturedStderr();
    EXPECT_NE(at_load.find("/kbk.bvk: holds endgame kqk, expected kbk; endgame kbk is not probed\n"), std::string::npos)
        << at_load;
    EXPECT_NE(at_load.find("/krk.bvk: file is"), std::string::npos) << at_load;
    // Endings of up to five men number 5 + 30 + 110 = 145. Four files were written, so 141 are
    // absent; the refused ones are not counted as missing.
    EXPECT_NE(at_load.find("no file for 141 of 145 endgames"), std::string::npos) << at_load;
    // The search is for the file name, since the message about kbk rightly contains the word kqk.
    EXPECT_EQ(at_load.find("kqk.bvk"), std::string::npos) << "its data is checked at its first probe";

    struct Case {
        const char* name;
        const char* placement;
        int found, score;
    };
    const Case cases[] = {
        {"KQK with a changed byte", "6k1/6Q1/6K1/8/8/8/8/8", 0, 0},
        {"KRK cut short", "6k1/8/6K1/8/8/8/8/R7", 0, 0},
        {"KBK holding another endgame", "8/8/3k4/8/8/8/8/1B5K", 0, 0},
        {"KPK sound", "4k3/8/4K3/4P3/8/8/8/8", 1, 32767 - 21},
    };
    // The second round asks the same questions again and expects silence: a refused ending stays
    // refused, with no new message.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStderr();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The side is taken from the second letter of the case's name. In the KQK position the
            // king on g8 is in check, so Black must be the one to move.
            place_position(c.placement, c.name[1] == 'Q' ? BLACK : WHITE);
            int score = 0;
            EXPECT_EQ(probe_bitbases(&score), c.found);
            if (c.found) {
                EXPECT_EQ(score, c.score);
            }
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The changed byte is found by the checksum at the first probe, and said once.
        if (round == 0) {
            EXPECT_NE(said.find("/kqk.bvk: data checksum mismatch; endgame kqk is not probed\n"), std::string::npos)
                << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}
