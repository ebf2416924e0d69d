// Position set-up from the compact FEN text, and the resets every set-up triggers.
#pragma once

#include <cstddef>

// The initial position of standard chess in the compact text.
inline constexpr char START_POSITION[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";

// Replaces the whole Position by the compact text (placement, side, castling, en passant
// written without blanks). An en-passant square that no pawn of the side that just moved can
// have passed over with a double step is dropped. In Chess960 the castling field is read in
// castling_notation: "OO" (KQkq for the outermost rooks, and rook files) or "HAha" (rook files
// only); the one-argument form reads it in the notation of the settings. Also runs every
// registered reset.
void setup_position(const char* text, const char* castling_notation);
void setup_position(const char* text);

// Changes the side to move of the current position and keeps its key in step (xboard's "white"
// and "black"). The en-passant square goes: the side now to move did not just make the double
// step (a set-up would drop it too). Nothing else of the position changes and no reset runs.
void set_side_to_move(int side);

// Room for the compact text of a board: 64 squares, 7 slashes, the side, 4 castling letters and
// the en-passant field.
constexpr int COMPACT_BOARD_SIZE = 80;
// The compact text of a board given as 64 letters, a8 first ('1' an empty square), with the side
// to move, castling rights for every king and rook still on their start squares (in Chess960 the
// outermost rooks of the back rank, as rook files) and no en-passant square. Its castling field
// starts at out[72] and runs to the last character but one.
void compact_from_board(const char* board, int side, bool chess960, char* out);

// Owners of state that a new position invalidates (tables, book misses, the front end's side)
// register their reset once at start-up; setup_position runs them in order of registration.
void register_setup_reset(void (*reset)());

// Piece type of a placement letter of either colour; EMPTY for any other character.
int piece_of_letter(char ch);

// Turns an ordinary blank-separated FEN (half-move and move numbers optional, ignored) into the
// compact text of setup_position. Answers 0 when the text is not usable as a FEN. When the
// castling field is written with file letters, *file_letters is set to 1 (else 0).
int compact_from_fen(const char* fen, char* out, std::size_t out_size, int* file_letters);

// Counts above this read as it: past a hundred half-moves every count draws alike.
constexpr int FEN_HALFMOVE_MAX = 1000;
// The half-move clock of an ordinary FEN (its fifth word): plies since the last capture or pawn
// move. 0 when the word is missing or not a plain decimal number.
int halfmove_clock_of_fen(const char* fen);
