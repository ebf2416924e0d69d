// Endgames of up to five men and the position <-> index map of their files.
//
// Squares are numbered a1 = 0, b1 = 1, ..., h8 = 63 (the probe numbering). An endgame is named
// by its men, White's first: "k" + White's pieces + "k" + Black's pieces, each side in the order
// q r b n p (e.g. "kqkr", "krpkr", "kbnk"). A file is kept for one colour orientation only, the
// stronger side as White; the other orientation is probed through the colour flip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitbases {

enum PieceType : int { QUEEN, ROOK, BISHOP, KNIGHT, PAWN, KING };
enum Colour : int { WHITE, BLACK };

constexpr int MAX_PIECES = 3;  // men besides the two kings
constexpr int NO_SQUARE = -1;
constexpr int KING_PAIRS_PAWNLESS = 462;   // White king in a1-d1-d4, Black king on or below a1-h8 then
constexpr int KING_PAIRS_PAWNS = 32 * 64;  // White king on files a-d, Black king anywhere
constexpr int PAWN_SQUARES = 48;           // ranks 2 to 7

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }

// One endgame: its pieces besides the kings, in file order (White's first, each side q r b n p).
struct Endgame {
    std::string name;
    int pieces = 0;
    int colour[MAX_PIECES] = {};
    int type[MAX_PIECES] = {};
    bool pawns = false;
    std::uint64_t positions = 0;  // per side to move
    int men() const { return pieces + 2; }
    int pawn_count() const;
};

// A placement of an endgame's men: the kings and one square per piece slot, in slot order.
struct Placement {
    int king[2] = {NO_SQUARE, NO_SQUARE};
    int square[MAX_PIECES] = {NO_SQUARE, NO_SQUARE, NO_SQUARE};
};

// Every endgame of 3 to 5 men, in an order where each one comes after all it converts into
// (captures lead to fewer men, promotions to fewer pawns).
const std::vector<Endgame>& all_endgames();
// The endgame of that name, or nullptr.
const Endgame* find_endgame(const std::string& name);
// Builds an endgame from a name; false when the name is not one of ours.
bool parse_endgame(const std::string& name, Endgame& out);

// Index of a placement (its symmetric representative) or UINT64_MAX when the placement is not a
// position of the endgame (squares shared, kings side by side, pawn on the first or last rank).
std::uint64_t index_of(const Endgame& eg, const Placement& p);
// The placement stored at an index; false when the index holds no position (an illegal king
// pair, a shared square, or a non-representative of a symmetric pair).
bool placement_of(const Endgame& eg, std::uint64_t index, Placement& p);
// The placement an index spells, without checking that it holds a position.
void placement_at(const Endgame& eg, std::uint64_t index, Placement& p);

// A position as the probe gives it: the men of both sides and the side to move.
struct ProbeMen {
    int side = WHITE;  // to move
    int king[2] = {NO_SQUARE, NO_SQUARE};
    int count = 0;
    int colour[MAX_PIECES] = {};
    int type[MAX_PIECES] = {};
    int square[MAX_PIECES] = {};
};

// Where a position lives: its file, the side to move there and the index.
struct Location {
    const Endgame* endgame = nullptr;
    int side = WHITE;
    std::uint64_t index = 0;
};

// The file of a set of men (each a colour and a type, kings not listed): the endgame, whether it
// is read colour-flipped, and the slot of each man in it; false for no men or more than three.
bool resolve_men(int count, const int colour[], const int type[], const Endgame*& eg, bool& flip,
                 int slot_of[]);

// Finds the file, side and index of a position (colour flipped when Black is the stronger side);
// false when it is not a position of up to five men we keep (bad square, two kings side by side,
// pawn on the first or last rank, shared square, only the two kings).
bool locate(const ProbeMen& men, Location& out);

// Whether a man of the side to move attacks the other king (`occupied`: every man's square): such
// a position cannot arise (the side not to move would have left its king in check).
bool king_en_prise(const ProbeMen& men, std::uint64_t occupied);
// Whether a man of `type` (KING included) and `colour` on `from` attacks `to`.
bool attacks(int type, int colour, int from, int to, std::uint64_t occupied);
// The positions after each capture the side to move can make (not a pawn's capture onto the last
// rank, which promotes), the other side to move; their count (at most 12).
constexpr int MAX_CAPTURES = 12;
int captures(const ProbeMen& men, ProbeMen out[]);

// Reads the probe call's piece code (White 2..6 queen, rook, bishop, knight, pawn; Black 8..12)
// into colour and type; false for any other code.
bool piece_of_code(int code, int& colour, int& type);

}  // namespace bitbases
