#include "book/bitbases.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "board/config.h"
#include "board/position.h"
#include "book/files.h"
#include "book/library.h"
#include "book/message.h"

int bitbases_loaded;
void* egbb_library;
EgbbProbeFunction egbb_probe;
EgbbProbeFunction egbb_probe_fifty;
EgbbProbeFunction egbb_probe_wdl;

namespace {

#ifdef _WIN32
constexpr const char* EGBB_FILE_NAME = "egbbdll.dll";
#else
constexpr const char* EGBB_FILE_NAME = "egbbso.so";
#endif

constexpr int BYTES_PER_MEGABYTE = 1048576;
// Largest cache in megabytes whose byte count still fits the library's int argument.
constexpr int MAX_CACHE_MEGABYTES = INT_MAX / BYTES_PER_MEGABYTE;

// Probe codes of pawn .. queen; Black's are 6 higher.
constexpr int probe_code[5] = {6, 5, 4, 3, 2};
constexpr int BLACK_CODE_OFFSET = 6;

// Squares of the probe run a1 = 0 .. h8 = 63.
constexpr int probe_square(int sq) { return sq ^ 56; }

// Whether a pawn of the side to move stands beside the pawn that has just moved two squares.
bool en_passant_capture_possible() {
    if (pos.ep == NO_SQUARE) return false;
    const int pushed = pos.side == BLACK ? pos.ep - 8 : pos.ep + 8;
    for (int beside : {pushed - 1, pushed + 1}) {
        if (beside < 0 || beside > 63 || (beside >> 3) != (pushed >> 3)) continue;
        if (pos.piece[beside] == PAWN && pos.color[beside] == pos.side) return true;
    }
    return false;
}

}  // namespace

int egbb_library_name(const char* path, char* out, int size) {
    // A path text without its terminator inside the setting's size is not joined at all.
    std::size_t length = strnlen(path, SETTING_TEXT_SIZE);
    if (length == SETTING_TEXT_SIZE || size <= 0) return 0;
    int written = std::snprintf(out, static_cast<std::size_t>(size), "%.*s%s", static_cast<int>(length),
                                path, EGBB_FILE_NAME);
    return written >= 0 && written < size;
}

int bitbase_cache_bytes(int megabytes) {
    if (megabytes < 0) megabytes = 0;
    if (megabytes > MAX_CACHE_MEGABYTES) megabytes = MAX_CACHE_MEGABYTES;
    return megabytes * BYTES_PER_MEGABYTE;
}

void load_bitbases() {
    const int cache_bytes = bitbase_cache_bytes(settings.egbb_cache_size);

    bitbases_loaded = 0;
    char name[SETTING_TEXT_SIZE + 16];
    void* library = nullptr;
    // A pipe under the library's name would hold the load up for ever. A name that is not there
    // is still handed on: the loader looks for a bare name in the system's own folders.
    if (egbb_library_name(settings.egbb_path, name, sizeof name)) {
        const int found = check_regular_file(name);
        if (found == FILE_OPENED || found == FILE_MISSING) library = library_open(name);
    }
    auto load = reinterpret_cast<EgbbLoadFunction>(library_function(library, "load_egbb_5men"));
    auto probe = reinterpret_cast<EgbbProbeFunction>(library_function(library, "probe_egbb_5men"));
    if (load == nullptr || probe == nullptr) {
        if (library != nullptr) library_close(library);
        say_book_line(BOOK_STATUS_LINE, "EgbbProbe not Loaded!");
        return;
    }
    egbb_library = library;
    egbb_probe = probe;
    egbb_probe_fifty = reinterpret_cast<EgbbProbeFunction>(library_function(library, "probe_egbb_fifty"));
    egbb_probe_wdl = reinterpret_cast<EgbbProbeFunction>(library_function(library, "probe_egbb_wdl"));
    load(settings.egbb_path, cache_bytes, settings.egbb_load_type);
    bitbases_loaded = 1;
}

namespace {

// The probe's arguments for the current position.
struct ProbeArguments {
    int player, white_king, black_king;
    int piece[EGBB_MAX_PIECES] = {0, 0, 0};
    int square[EGBB_MAX_PIECES] = {0, 0, 0};
};

// False when the library cannot be asked about the position.
bool probe_arguments(ProbeArguments& a) {
    // The library indexes by both kings' squares: without a king there is nothing to ask.
    if (pos.king_square[WHITE] < 0 || pos.king_square[BLACK] < 0) return false;
    // The library knows neither castling rights nor en passant: a position that has them may
    // score otherwise than the one it describes.
    if (pos.castle != 0 || en_passant_capture_possible()) return false;
    int count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        int type = pos.piece[sq];
        if (type == EMPTY || type == KING) continue;
        if (type < PAWN || type > QUEEN) continue;
        if (count == EGBB_MAX_PIECES) return false;  // more men than the library describes
        a.piece[count] = probe_code[type] + (pos.color[sq] == BLACK ? BLACK_CODE_OFFSET : 0);
        a.square[count] = probe_square(sq);
        ++count;
    }
    a.player = 1 - pos.side;
    a.white_king = probe_square(pos.king_square[WHITE]);
    a.black_king = probe_square(pos.king_square[BLACK]);
    return true;
}

// The score of a library win or loss that the fifty-move rule draws: one more for every four plies
// nearer the mate, within the band that no distance from the root changes.
int rule_drawn_score(int result) {
    const int farthest = 4 * (EGBB_RULE_DRAWN_TOP - EGBB_RULE_DRAWN);
    const int plies = std::clamp(EGBB_MATE - (result > 0 ? result : -result), 0, farthest);
    const int score = EGBB_RULE_DRAWN_TOP - plies / 4;
    return result > 0 ? score : -score;
}

int ask(EgbbProbeFunction probe, const ProbeArguments& a) {
    return probe(a.player, a.white_king, a.black_king, a.piece[0], a.square[0], a.piece[1], a.square[1], a.piece[2],
                 a.square[2]);
}

}  // namespace

int probe_bitbases(int* score) {
    ProbeArguments a;
    if (egbb_probe == nullptr || !probe_arguments(a)) return 0;
    int result = ask(egbb_probe, a);
    if (result == EGBB_NOT_FOUND) return 0;
    // A long mate must come, or be reset by a capture or pawn move, before the rule draws.
    if (result != 0) {
        const int fifty = egbb_probe_fifty != nullptr ? ask(egbb_probe_fifty, a) : EGBB_NOT_FOUND;
        if (fifty == EGBB_NOT_FOUND) {
            // No fifty-move file: the mate is sure only when it comes before the rule draws.
            // Later, a capture or pawn move on the way may still keep the win or lose it, which
            // the search must find (as when a set-up position brings its count of plies).
            if (pos.fifty + EGBB_MATE - (result > 0 ? result : -result) > EGBB_FIFTY_PLIES) return 0;
        } else if (fifty == 0 || pos.fifty + (fifty > 0 ? fifty : -fifty) - EGBB_FIFTY > EGBB_FIFTY_PLIES) {
            result = rule_drawn_score(result);
        }
    }
    *score = result;
    return 1;
}

int probe_bitbases_in_search(int* score, int pv_node) {
    ProbeArguments a;
    if (!pv_node && egbb_probe_wdl != nullptr && probe_arguments(a)) {
        const int wdl = ask(egbb_probe_wdl, a);
        // Only a draw or a result the rule draws: a win needs its distance, or a capture into a
        // won ending would rank below the longer mates of the ending it leaves.
        if (wdl != EGBB_NOT_FOUND && wdl > -2 && wdl < 2) {
            *score = wdl * EGBB_RULE_DRAWN;
            return 1;
        }
    }
    return probe_bitbases(score);
}

int bitbase_fifty_known() {
    ProbeArguments a;
    return egbb_probe_fifty != nullptr && probe_arguments(a) && ask(egbb_probe_fifty, a) != EGBB_NOT_FOUND;
}

int unload_bitbases() {
    int ok = library_close(egbb_library);
    egbb_library = nullptr;
    egbb_probe = nullptr;
    egbb_probe_fifty = nullptr;
    egbb_probe_wdl = nullptr;
    bitbases_loaded = 0;
    return ok;
}
