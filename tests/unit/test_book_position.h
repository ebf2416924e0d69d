// Places pieces on the one Position straight from a FEN placement, so the book and bitbase
// tests need nothing of the set-up code but the board arrays they read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "board/position.h"

inline void place_position(const char* placement, int side) {
    for (int sq = 0; sq < 64; ++sq) pos.piece[sq] = pos.color[sq] = EMPTY;
    std::memset(pos.piece_count, 0, sizeof pos.piece_count);
    int sq = 0;
    for (const char* p = placement; *p != '\0' && sq < 64; ++p) {
        if (*p == '/') continue;
        if (*p >= '1' && *p <= '8') {
            sq += *p - '0';
            continue;
        }
        const char* letters = "pnbrqk";
        const char* found = std::strchr(letters, *p | 32);
        if (found == nullptr) continue;
        int type = static_cast<int>(found - letters);
        int colour = (*p & 32) ? BLACK : WHITE;
        pos.piece[sq] = type;
        pos.color[sq] = colour;
        if (type == KING) pos.king_square[colour] = sq;
        else ++pos.piece_count[colour][type];
        ++sq;
    }
    pos.side = side;
    pos.castle = 0;
    pos.ep = NO_SQUARE;
    pos.fifty = 0;
    pos.hply = 0;
    pos.ply = 0;
    std::strcpy(pos.variant, "normal");
}

inline constexpr const char* START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// A fresh folder made current for the life of the object; its files are removed afterwards.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/brenvik_book_XXXXXX";
        char* made = mkdtemp(pattern);
        if (made != nullptr) path_ = made;
        if (getcwd(previous_, sizeof previous_) == nullptr) previous_[0] = '\0';
        if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
    }
    ~TempFolder() {
        if (previous_[0] != '\0' && chdir(previous_) != 0) return;
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    char previous_[4096];
};
