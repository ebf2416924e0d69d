// bookgames: games of a seeded random walk from the initial position, for making Polyglot books
// with `polyglot make-book` and checking what the engine reads from them.
//
//   bookgames PGN [GAMES] [SEED]
//
// Writes the games to PGN (standard algebraic moves, a result drawn at random so that the book
// gets varied weights) and lists every position met on stdout: its FEN, a tab, the move played
// there in coordinates. The first plies choose among a few moves only, so that games share their
// openings. The same arguments give the same games on every machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/startup.h"

namespace {

constexpr int MAX_PLIES = 100;
constexpr int NARROW_PLIES = 6;   // plies that choose among the first few moves only
constexpr int NARROW_CHOICES = 3;
constexpr int LINE_WIDTH = 79;

// A fixed game first: Black's d7-d5 lands beside the white pawn on e5, whose capture would
// uncover its king on f5.
const char* const FIXED_GAME = "e2e4 c7c6 e4e5 d8a5 e1e2 b8a6 e2e3 a6b8 e3f4 b8a6 f4f5 d7d5 f5f4 a6b8";

std::vector<Move> legal_moves() {
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    std::vector<Move> legal;
    for (int i = 0; i < count; ++i) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        take_back();
        legal.push_back(list[i]);
    }
    // The generator's order is not part of the walk.
    std::sort(legal.begin(), legal.end(), [](const Move& a, const Move& b) {
        return a.from != b.from ? a.from < b.from : a.to != b.to ? a.to < b.to : a.type < b.type;
    });
    return legal;
}

std::string square_text(int sq) { return {static_cast<char>('a' + file_of(sq)), static_cast<char>('8' - row_of(sq))}; }

std::string coordinates(const Move& m) {
    std::string s = square_text(m.from) + square_text(m.to);
    if (is_promotion(m.type)) s += "qrbn"[m.type - MOVE_PROMO_Q];
    return s;
}

std::string fen() {
    std::string s;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int sq = 8 * row + file;
            if (pos.piece[sq] == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) s += static_cast<char>('0' + empty);
            empty = 0;
            char letter = "PNBRQK"[pos.piece[sq]];
            s += pos.color[sq] == WHITE ? letter : static_cast<char>(letter + 32);
        }
        if (empty) s += static_cast<char>('0' + empty);
        if (row < 7) s += '/';
    }
    s += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castle & CASTLE_WK) rights += 'K';
    if (pos.castle & CASTLE_WQ) rights += 'Q';
    if (pos.castle & CASTLE_BK) rights += 'k';
    if (pos.castle & CASTLE_BQ) rights += 'q';
    s += rights.empty() ? "-" : rights;
    s += ' ' + (pos.ep == NO_SQUARE ? std::string("-") : square_text(pos.ep));
    s += ' ' + std::to_string(pos.fifty) + ' ' + std::to_string(1 + pos.hply / 2);
    return s;
}

// Standard algebraic notation of a legal move of the current position.
std::string san(const Move& m, const std::vector<Move>& legal) {
    std::string s;
    int piece = pos.piece[m.from];
    if (m.type == MOVE_CASTLE) {
        s = file_of(m.to) == 6 ? "O-O" : "O-O-O";
    } else {
        bool capture = pos.piece[m.to] != EMPTY || m.type == MOVE_EP;
        if (piece == PAWN) {
            if (capture) s = std::string(1, static_cast<char>('a' + file_of(m.from))) + 'x';
        } else {
            s = "NBRQK"[piece - 1];
            bool rival = false, same_file = false, same_row = false;
            for (const Move& o : legal) {
                if (o.to != m.to || o.from == m.from || pos.piece[o.from] != piece || o.type == MOVE_CASTLE) continue;
                rival = true;
                same_file |= file_of(o.from) == file_of(m.from);
                same_row |= row_of(o.from) == row_of(m.from);
            }
            if (rival && !same_file) s += square_text(m.from)[0];
            else if (rival && !same_row) s += square_text(m.from)[1];
            else if (rival) s += square_text(m.from);
            if (capture) s += 'x';
        }
        s += square_text(m.to);
        if (is_promotion(m.type)) s += std::string("=") + "QRBN"[m.type - MOVE_PROMO_Q];
    }
    make_move(m.from, m.to, m.type, m.score);
    if (in_check(pos.side)) s += legal_moves().empty() ? '#' : '+';
    take_back();
    return s;
}

struct Game {
    std::vector<std::string> san;
    std::string result;
};

Game play(std::mt19937& random, const char* fixed) {
    setup_position(START_POSITION);
    Game game;
    std::vector<std::string> fixed_moves;
    if (fixed) {
        std::string all = fixed;
        for (std::size_t at = 0; at < all.size();) {
            std::size_t end = all.find(' ', at);
            if (end == std::string::npos) end = all.size();
            fixed_moves.push_back(all.substr(at, end - at));
            at = end + 1;
        }
    }
    for (int ply = 0; ply < MAX_PLIES; ++ply) {
        std::vector<Move> legal = legal_moves();
        if (legal.empty()) {
            game.result = in_check(pos.side) ? (pos.side == WHITE ? "0-1" : "1-0") : "1/2-1/2";
            return game;
        }
        std::size_t pick = 0;
        if (fixed) {
            if (static_cast<std::size_t>(ply) >= fixed_moves.size()) break;
            while (pick < legal.size() && coordinates(legal[pick]) != fixed_moves[ply]) ++pick;
            if (pick == legal.size()) {
                std::fprintf(stderr, "bookgames: %s is no legal move\n", fixed_moves[ply].c_str());
                std::exit(1);
            }
        } else {
            std::size_t choices = ply < NARROW_PLIES ? std::min<std::size_t>(NARROW_CHOICES, legal.size()) : legal.size();
            pick = random() % choices;
            // Castling and en passant are rare in a random walk: half the time they are taken.
            std::vector<std::size_t> special;
            for (std::size_t i = 0; i < legal.size(); ++i)
                if (legal[i].type == MOVE_CASTLE || legal[i].type == MOVE_EP) special.push_back(i);
            if (ply >= NARROW_PLIES && !special.empty() && random() % 2 == 0) pick = special[random() % special.size()];
        }
        const Move& m = legal[pick];
        std::printf("%s\t%s\n", fen().c_str(), coordinates(m).c_str());
        game.san.push_back(san(m, legal));
        make_move(m.from, m.to, m.type, m.score);
    }
    const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    game.result = fixed ? "1-0" : results[random() % 3];
    return game;
}

void write_game(std::FILE* out, const Game& game, int round) {
    std::fprintf(out, "[Event \"bookgames\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"%d\"]\n", round);
    std::fprintf(out, "[White \"random\"]\n[Black \"random\"]\n[Result \"%s\"]\n\n", game.result.c_str());
    std::string line;
    for (std::size_t i = 0; i <= game.san.size(); ++i) {
        std::string word = i == game.san.size() ? game.result : game.san[i];
        if (i < game.san.size() && i % 2 == 0) word = std::to_string(i / 2 + 1) + ". " + word;
        if (!line.empty() && line.size() + 1 + word.size() > LINE_WIDTH) {
            std::fprintf(out, "%s\n", line.c_str());
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    std::fprintf(out, "%s\n\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bookgames PGN [GAMES] [SEED]\n");
        return 2;
    }
    int games = argc > 2 ? std::atoi(argv[2]) : 60;
    unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "bookgames: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!start_engine()) {
        std::fprintf(stderr, "bookgames: no memory for the tables\n");
        return 1;
    }
    std::strcpy(pos.variant, "normal");
    std::mt19937 random(seed);
    for (int g = 0; g < games; ++g) write_game(out, play(random, g == 0 ? FIXED_GAME : nullptr), g + 1);
    std::fclose(out);
    return 0;
}
