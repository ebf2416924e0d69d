// The engine's operations as every front end (xboard, UCI, the console) asks for them: each is
// done here once, and the protocols only turn text into these calls and their answers into text.
#pragma once

#include "board/position.h"
#include "search/engine.h"

// The search makes up to about 100 plies on top of the game, so the game itself stops short of
// the end of the history.
constexpr int SEARCH_HEADROOM = 128;
constexpr int GAME_HISTORY_LIMIT = MAX_HISTORY - SEARCH_HEADROOM;

// 1 when the game history has room for one more move and a search after it.
int history_has_room();

// Finds the generated move with these squares and type and makes it: 1 when made; 0 (position
// unchanged) when there is none, it leaves the own king in check, or the history is full.
int make_input_move(int from, int to, int type);

// Generates the moves of the position and lets the result check print a result line.
void announce_result();

// Reads a coordinate move text ("e2e4", "e7e8q") as a move of the position: its squares and its
// type, an ordinary move when the text and the board show no other. With king_takes_rook, the
// king "taking" its own rook is castling on that side. Answers how the text reads
// (frontend/movetext.h: WORD_SQUARES, or WORD_NOT_A_MOVE / WORD_BAD_RANK, *move untouched); the
// move need not be legal.
int move_from_text(const char* text, int king_takes_rook, Move* move);

// The engine's move: engine_search with these limits and hooks (the root searching only the
// moves hooks.allowed accepts, every move when it is empty). Whatever the search or the book
// gave, the answer is a legal move of the position that hooks.allowed accepts: `fallback`, one
// such move (the first legal move when nothing else is asked for), when they gave none; then no
// ponder move either.
ThinkResult think_legal_move(const SearchLimits& limits, const SearchHooks& hooks, const Move& fallback);

// Sets the variant of the position ("normal", "fischerandom", "nocastle" ...) for the next set-up.
void set_variant(const char* name);

// What a set-up made of its text; the position is unchanged unless it is SET_UP.
constexpr int SET_UP = 0;
constexpr int SET_UP_BROKEN_FEN = 1;   // the text is not usable as a FEN
constexpr int SET_UP_UNREACHABLE = 2;  // it shows a position no game can reach

// Sets up the compact text of setup_position, castling read in castling_notation, unless it
// shows a position no game can reach: SET_UP or SET_UP_UNREACHABLE. The variant stays.
// halfmove_clock: the plies since the last capture or pawn move that the sender counts (the
// compact text carries none); they count towards the fifty-move rule as plies played here do.
int set_up_reachable(const char* compact, const char* castling_notation, int halfmove_clock = 0);

// Sets up an ordinary FEN (move numbers optional) in Chess960 when `chess960` is set or its
// castling field names files (*is_chess960 tells which was set up), else in normal chess, its
// castling read in castling_notation, its half-move clock counting towards the fifty-move rule.
int set_up_fen(const char* fen, int chess960, const char* castling_notation, int* is_chess960);

// The transposition table's size in MB as the settings hold it.
int hash_table_mb();

// A transposition table of mb megabytes: 1 when it is had (and the settings hold its size), 0
// when the memory is not there (the table stays as it was).
int resize_hash_table(int mb);

// Releases the opening books that are loaded.
void release_books();

// The opening books again as the settings name them: the loaded ones released, then loaded
// when the books are on.
void reload_books();

// Releases the bitbase library, if one is loaded: 0 when it refused to unload (it counts as
// released all the same).
int release_bitbases();

// The bitbase library released and loaded again as the settings name it: 0 when the old one
// refused to unload.
int reload_bitbases();

