// The interface to the external endgame bitbase library.
#pragma once

constexpr int EGBB_NOT_FOUND = 99999;

// Most pieces besides the two kings that one probe can describe.
constexpr int EGBB_MAX_PIECES = 3;

// Entry points of the library, as it exports them.
using EgbbLoadFunction = void (*)(char* path, int cache_bytes, int load_type);
using EgbbProbeFunction = int (*)(int player, int white_king, int black_king, int piece1,
                                  int square1, int piece2, int square2, int piece3, int square3);

// Set by load_bitbases once the library is loaded and initialised; cleared by unload_bitbases.
extern int bitbases_loaded;
// Handle of the loaded library, or nullptr.
extern void* egbb_library;
// Address of "probe_egbb_5men", or nullptr. Tests may point it at a fake of their own.
extern EgbbProbeFunction egbb_probe;
// Address of "probe_egbb_fifty" when the library has it (the same arguments), or nullptr: for an
// endgame whose mates can be longer than fifty moves, EGBB_FIFTY + N when the side to move wins
// with its next capture, pawn move or mate N plies away, -(EGBB_FIFTY + N) when it loses so, 0
// when the fifty-move rule draws it, EGBB_NOT_FOUND otherwise.
extern EgbbProbeFunction egbb_probe_fifty;
constexpr int EGBB_FIFTY = 1000;
// Address of "probe_egbb_wdl" when the library has it (the same arguments), or nullptr: 2 when the
// side to move wins with no plies since the last capture or pawn move, 1 when it wins but the
// fifty-move rule draws, 0 a draw, -1 and -2 the losses, EGBB_NOT_FOUND otherwise. Answered
// from small files kept in memory, so much faster than a distance.
extern EgbbProbeFunction egbb_probe_wdl;
// Plies without a capture or pawn move after which the fifty-move rule draws.
constexpr int EGBB_FIFTY_PLIES = 100;

// The library's cache in bytes for a size in MB, clamped to [0, the largest int count].
int bitbase_cache_bytes(int megabytes);
// Loads the library named by the settings; says "EgbbProbe not Loaded!" (book/message.h) when
// it is missing or lacks an entry point.
void load_bitbases();
// 1 and the library's score (side to move's view) when the library knows the position, else 0.
// A win or loss that the fifty-move rule draws, from the plies since the last capture or pawn
// move, scores from EGBB_RULE_DRAWN to EGBB_RULE_DRAWN_TOP, more for a nearer mate (negated for
// the loss): a draw, but one that the side with the win keeps pressing towards the mate rather
// than giving its men away (a slip of the defence may bring a win the rule leaves), and the
// other keeps defending. Where the endgame has no fifty-move file, a win or loss whose mate
// would come after the rule draws gets no answer (0).
constexpr int EGBB_RULE_DRAWN = 1;
constexpr int EGBB_RULE_DRAWN_TOP = 64;
// The library's score of being mated now; a mate N plies away scores EGBB_MATE - N.
constexpr int EGBB_MATE = 32767;
int probe_bitbases(int* score);
// The same for a node of the search: off the main line (`pv_node` 0) the win/draw/loss answer
// where it settles the node (a draw, or a result the fifty-move rule draws, +-EGBB_RULE_DRAWN);
// otherwise, and for every win or loss, which needs its distance, probe_bitbases.
int probe_bitbases_in_search(int* score, int pv_node);
// 1 when the library has a fifty-move file for the position.
int bitbase_fifty_known();
// Releases the library and forgets it; 1 when the platform reports success. Prints nothing:
// the caller reports a failure.
int unload_bitbases();

// File name of the library in the directory text `path` (joined without a separator);
// answers 0 when the result would not fit in `size` bytes.
int egbb_library_name(const char* path, char* out, int size);
