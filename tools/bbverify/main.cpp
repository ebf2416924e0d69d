// Checks bitbase files forward, with the engine's own move generator and none of the
// generator's code but the index map: every position of a file must agree with its legal
// successors, read from the files (the smaller endings' files for captures and promotions).
//
//   bbverify [--workers N] [--sample N] [--fifty-only] [--gaviota DIR] FOLDER [endgame ...]
//
// A win in N must have a successor lost in N - 1 for the opponent and none lost sooner; a draw
// no successor lost for the opponent and one drawn (or stalemate); a loss in N only successors
// won for the opponent, the slowest in N (or checkmate, N = 0). A successor where an en passant
// capture is on offer is worth the better of its file value and those captures. An endgame
// whose mates are longer than fifty moves has its fifty-move file checked the same way (a
// capture or pawn move is worth what it leads to under the rule, any other move one ply more
// than its successor, up to the hundred plies). With --gaviota,
// every position of the 3-men files is also compared with Debian's Gaviota tables in DIR.
// Without endgames named, every file in FOLDER is checked, smaller endings first. --sample N
// checks every N-th index only (for the 5-men files when time is short); --fifty-only checks
// only the fifty-move files, the distance-to-mate files taken as checked before.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitbases/endgame.h"
#include "bitbases/files.h"
#include "bitbases/library/score.h"
#include "bitbases/library/tables.h"
#include "bitbases/table.h"
#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "tools/bbverify/oracle.h"

namespace bb = bitbases;

namespace {

constexpr int MAX_REPORTED = 10;  // disagreements printed per worker
bool fifty_only = false;          // --fifty-only: the distance-to-mate files taken as checked

bb::Tables tables;

// Our square (a8 = 0) of a file square (a1 = 0), and back.
int board_square(int file_square) { return file_square ^ 56; }

// The compact set-up text of a placement of the endgame with `side` to move.
std::string setup_text(const bb::Endgame& eg, const bb::Placement& p, int side) {
    char board[64];
    std::memset(board, 0, sizeof board);
    board[board_square(p.king[bb::WHITE])] = 'K';
    board[board_square(p.king[bb::BLACK])] = 'k';
    for (int i = 0; i < eg.pieces; ++i) {
        const char letter = "QRBNP"[eg.type[i]];
        board[board_square(p.square[i])] = eg.colour[i] == bb::WHITE ? letter : static_cast<char>(letter | 32);
    }
    std::string text;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[row * 8 + file];
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty) text += static_cast<char>('0' + empty);
            empty = 0;
            text += c;
        }
        if (empty) text += static_cast<char>('0' + empty);
        if (row < 7) text += '/';
    }
    text += side == bb::WHITE ? "w-" : "b-";
    return text;
}

// The men of the board as a probe names them.
bb::ProbeMen men_of_board() {
    bb::ProbeMen men;
    men.side = pos.side == WHITE ? bb::WHITE : bb::BLACK;
    men.king[bb::WHITE] = board_square(pos.king_square[WHITE]);
    men.king[bb::BLACK] = board_square(pos.king_square[BLACK]);
    static constexpr int type_of_piece[6] = {bb::PAWN, bb::KNIGHT, bb::BISHOP, bb::ROOK, bb::QUEEN, -1};
    for (int sq = 0; sq < 64; ++sq) {
        if (pos.piece[sq] == EMPTY || pos.piece[sq] == KING) continue;
        men.colour[men.count] = pos.color[sq] == WHITE ? bb::WHITE : bb::BLACK;
        men.type[men.count] = type_of_piece[pos.piece[sq]];
        men.square[men.count] = board_square(sq);
        ++men.count;
    }
    return men;
}

// Order of values for the side to move: a faster win is better, a slower loss is better.
int merit(std::uint8_t v) {
    if (bb::is_win(v)) return 1000 - v;
    if (bb::is_loss(v)) return -1000 + bb::moves_to_mate(v);
    return 0;
}

// The value of the board for its side to move, from the files; false when a file is missing.
bool value_of_board(std::uint8_t& value);

// The value of the board after a move: the file's, or better for the side to move when it may
// take en passant.
bool successor_value(std::uint8_t& value) {
    if (!value_of_board(value)) return false;
    if (pos.ep == NO_SQUARE) return true;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        if (list[i].type != MOVE_EP || !make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        std::uint8_t after;
        const bool known = value_of_board(after);
        take_back();
        if (!known) return false;
        // The capture wins what `after` loses for the opponent.
        std::uint8_t mine = bb::is_loss(after)  ? bb::win_in(bb::moves_to_mate(after) + 1)
                            : bb::is_win(after) ? bb::loss_in(bb::moves_to_mate(after))
                                                : bb::DRAW;
        if (merit(mine) > merit(value)) value = mine;
    }
    return true;
}

bool value_of_board(std::uint8_t& value) {
    const bb::ProbeMen men = men_of_board();
    if (men.count == 0) {
        value = bb::DRAW;
        return true;
    }
    const bb::Answer answer = tables.probe(men);
    value = answer.value;
    return answer.found;
}

// What the rules and the successors say the value of the board is; false when a successor's
// file is missing.
bool expected_value(std::uint8_t& expected) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int legal = 0;
    int best_loss = -1;  // fewest opponent moves to its mate among successors lost for it
    bool draw = false;
    int slowest_win = -1;
    for (int i = 0; i < count; ++i) {
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        ++legal;
        std::uint8_t v;
        const bool known = successor_value(v);
        take_back();
        if (!known) return false;
        if (bb::is_loss(v)) {
            const int n = bb::moves_to_mate(v);
            if (best_loss < 0 || n < best_loss) best_loss = n;
        } else if (bb::is_win(v)) {
            slowest_win = std::max(slowest_win, bb::moves_to_mate(v));
        } else {
            draw = true;
        }
    }
    if (legal == 0) expected = in_check(pos.side) ? bb::loss_in(0) : bb::DRAW;
    else if (best_loss >= 0) expected = bb::win_in(best_loss + 1);
    else if (draw) expected = bb::DRAW;
    else expected = bb::loss_in(slowest_win);
    return true;
}

// Whether an endgame is read under the fifty-move rule from its fifty-move file, by endgame
// number: where its mates are longer than fifty moves, or where the folder has one anyway.
std::vector<bool> long_mates;

bool has_long_mates(const bb::Endgame& eg) {
    return long_mates[static_cast<std::size_t>(&eg - bb::all_endgames().data())];
}

// The win (1), draw (0) or loss (-1) under the fifty-move rule, from a fresh count, of the board
// for its side to move: the fifty-move file's, or the distance to mate's where all mates are
// shorter than fifty moves; false when the file it needs is missing.
bool outcome_of_board(int& outcome) {
    const bb::ProbeMen men = men_of_board();
    outcome = 0;
    if (men.count == 0) return true;
    bb::Location at;
    if (!bb::locate(men, at)) return false;
    if (has_long_mates(*at.endgame)) {
        const bb::Answer f = tables.probe_fifty(men);
        if (f.found) outcome = bb::fifty_win(f.value) ? 1 : bb::fifty_loss(f.value) ? -1 : 0;
        return f.found;
    }
    const bb::Answer a = tables.probe(men);
    if (a.found) outcome = bb::is_win(a.value) ? 1 : bb::is_loss(a.value) ? -1 : 0;
    return a.found;
}

// The same after a capture or pawn move: better for the side to move when it may take en passant.
bool successor_outcome(int& outcome) {
    if (!outcome_of_board(outcome)) return false;
    if (pos.ep == NO_SQUARE) return true;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        if (list[i].type != MOVE_EP || !make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        int after;
        const bool known = outcome_of_board(after);
        take_back();
        if (!known) return false;
        outcome = std::max(outcome, -after);
    }
    return true;
}

// What the rules and the successors say the fifty-move byte of the board is: a capture or pawn
// move counts as what it leads to under the rule, any other move adds a ply to its successor's
// distance; only distances within the hundred plies win or lose, the rest is drawn, marked as a
// cursed win or blessed loss where the distance to mate (`dtm`) wins or loses.
bool expected_fifty(std::uint8_t dtm, std::uint8_t& expected) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int legal = 0, fastest_win = bb::FIFTY_PLIES + 1, slowest_loss = -1;
    bool draw = false;
    for (int i = 0; i < count; ++i) {
        const bool zeroing = pos.piece[list[i].from] == PAWN || pos.piece[list[i].to] != EMPTY || list[i].type == MOVE_EP;
        if (!make_move(list[i].from, list[i].to, list[i].type, list[i].score)) continue;
        ++legal;
        int win = 0, plies = 0;  // for the mover
        bool known = true;
        if (zeroing) {
            int o;
            known = successor_outcome(o);
            win = -o;
            plies = 1;
        } else {
            const bb::Answer f = tables.probe_fifty(men_of_board());
            known = f.found;
            win = bb::fifty_loss(f.value) ? 1 : bb::fifty_win(f.value) ? -1 : 0;
            plies = bb::fifty_plies(f.value) + 1;
        }
        take_back();
        if (!known) return false;
        if (win > 0 && plies <= bb::FIFTY_PLIES) fastest_win = std::min(fastest_win, plies);
        else if (win < 0 && plies <= bb::FIFTY_PLIES) slowest_loss = std::max(slowest_loss, plies);
        else draw = true;
    }
    if (legal == 0) expected = in_check(pos.side) ? bb::fifty_loss_in(0) : bb::DRAW;
    else if (fastest_win <= bb::FIFTY_PLIES) expected = bb::fifty_win_in(fastest_win);
    else if (!draw) expected = bb::fifty_loss_in(slowest_loss);
    else expected = bb::is_win(dtm) ? bb::FIFTY_CURSED_WIN : bb::is_loss(dtm) ? bb::FIFTY_BLESSED_LOSS : bb::DRAW;
    return true;
}

std::string fifty_text(std::uint8_t v) {
    if (v == bb::FIFTY_CURSED_WIN) return "win beyond the rule";
    if (v == bb::FIFTY_BLESSED_LOSS) return "loss beyond the rule";
    if (bb::fifty_win(v)) return "win, " + std::to_string(bb::fifty_plies(v)) + " plies to a reset";
    if (bb::fifty_loss(v)) return "loss, " + std::to_string(bb::fifty_plies(v)) + " plies to a reset";
    return "draw";
}

std::string value_text(std::uint8_t v) {
    if (bb::is_win(v)) return "win in " + std::to_string(bb::moves_to_mate(v));
    if (bb::is_loss(v)) return "loss in " + std::to_string(bb::moves_to_mate(v));
    return "draw";
}

struct Tally {
    std::uint64_t checked = 0, wins = 0, draws = 0, losses = 0, disagreements = 0, unknown = 0, oracle = 0;
    std::uint64_t fifty_wins = 0, fifty_disagreements = 0;  // of the fifty-move file
};

// Checks the indexes first, first + step, ... of one endgame's file.
Tally check_part(const bb::Endgame& eg, std::uint64_t first, std::uint64_t step, const std::string& oracle) {
    Tally t;
    const bool with_oracle = !oracle.empty();
    if (with_oracle && !open_oracle(oracle)) {
        t.unknown = 1;
        return t;
    }
    int reported = 0;
    for (std::uint64_t index = first; index < eg.positions; index += step) {
        bb::Placement p;
        if (!bb::placement_of(eg, index, p)) continue;
        for (int side = bb::WHITE; side <= bb::BLACK; ++side) {
            setup_position(setup_text(eg, p, side).c_str());
            if (in_check(1 - pos.side)) continue;  // the side not to move in check: no position
            std::uint8_t stored = 0, expected = 0;
            if (!value_of_board(stored) || (!fifty_only && !expected_value(expected))) {
                ++t.unknown;
                continue;
            }
            ++t.checked;
            t.wins += bb::is_win(stored);
            t.losses += bb::is_loss(stored);
            t.draws += stored == bb::DRAW;
            const bool agrees = fifty_only || stored == expected;
            int oracle_plies = 0;
            const bool oracle_agrees = !with_oracle || oracle_matches(men_of_board(), stored, oracle_plies);
            if (!agrees) ++t.disagreements;
            if (!oracle_agrees) ++t.oracle;
            if (has_long_mates(eg)) {
                const bb::Answer fifty = tables.probe_fifty(men_of_board());
                std::uint8_t wanted;
                if (!fifty.found || !expected_fifty(stored, wanted)) {
                    ++t.unknown;
                } else {
                    t.fifty_wins += bb::fifty_win(fifty.value);
                    if (fifty.value != wanted) {
                        ++t.fifty_disagreements;
                        if (reported < MAX_REPORTED) {
                            ++reported;
                            std::printf("%s index %llu %s: fifty-move file %s, successors %s\n", eg.name.c_str(),
                                        static_cast<unsigned long long>(index), setup_text(eg, p, side).c_str(),
                                        fifty_text(fifty.value).c_str(), fifty_text(wanted).c_str());
                        }
                    }
                }
            }
            if ((!agrees || !oracle_agrees) && reported < MAX_REPORTED) {
                ++reported;
                std::printf("%s index %llu %s: file %s, successors %s%s\n", eg.name.c_str(),
                            static_cast<unsigned long long>(index), setup_text(eg, p, side).c_str(),
                            value_text(stored).c_str(), value_text(expected).c_str(),
                            oracle_agrees ? "" : (", Gaviota " + std::to_string(oracle_plies) + " plies").c_str());
            }
        }
    }
    if (with_oracle) close_oracle();
    return t;
}

// Checks every `sample`-th index of one endgame in `workers` processes; false when it has any
// disagreement or gap.
bool check_endgame(const bb::Endgame& eg, int workers, int sample, const std::string& oracle) {
    const bool with_oracle = !oracle.empty();
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        int fd[2];
        if (pipe(fd) != 0) return false;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(fd[0]);
            const Tally t = check_part(eg, static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(sample),
                                       static_cast<std::uint64_t>(workers) * static_cast<std::uint64_t>(sample), oracle);
            std::fflush(stdout);
            const bool sent = write(fd[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
            _exit(sent ? 0 : 1);
        }
        close(fd[1]);
        if (child < 0) {
            close(fd[0]);
            return false;
        }
        pipes.push_back(fd[0]);
        children.push_back(child);
    }
    Tally sum;
    bool complete = true;
    for (std::size_t w = 0; w < children.size(); ++w) {
        Tally t;
        if (read(pipes[w], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) complete = false;
        close(pipes[w]);
        int status = 0;
        waitpid(children[w], &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) complete = false;
        sum.checked += t.checked, sum.wins += t.wins, sum.draws += t.draws, sum.losses += t.losses;
        sum.disagreements += t.disagreements, sum.unknown += t.unknown, sum.oracle += t.oracle;
        sum.fifty_wins += t.fifty_wins, sum.fifty_disagreements += t.fifty_disagreements;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-6s %12llu positions: %llu won, %llu drawn, %llu lost; %llu disagree with their successors",
                eg.name.c_str(), static_cast<unsigned long long>(sum.checked),
                static_cast<unsigned long long>(sum.wins), static_cast<unsigned long long>(sum.draws),
                static_cast<unsigned long long>(sum.losses), static_cast<unsigned long long>(sum.disagreements));
    if (with_oracle) std::printf(", %llu with Gaviota", static_cast<unsigned long long>(sum.oracle));
    if (has_long_mates(eg))
        std::printf("; fifty-move file: %llu won within the rule, %llu disagree",
                    static_cast<unsigned long long>(sum.fifty_wins),
                    static_cast<unsigned long long>(sum.fifty_disagreements));
    if (sample > 1) std::printf(" (every %d-th index)", sample);
    if (sum.unknown) std::printf(", %llu not checked (a successor's file missing)", static_cast<unsigned long long>(sum.unknown));
    std::printf(" (%.1f s)\n", seconds);
    std::fflush(stdout);
    return complete && sum.disagreements == 0 && sum.oracle == 0 && sum.unknown == 0 && sum.fifty_disagreements == 0;
}

// Every placement of the 3-men endgames, the stronger side of either colour, both sides to move,
// probed as the engine probes (arguments to score) and compared with Gaviota's score.
bool compare_every_placement(const std::string& oracle) {
    if (!open_oracle(oracle)) return false;
    std::uint64_t compared = 0, differ = 0;
    for (int type = bb::QUEEN; type <= bb::PAWN; ++type)
        for (int colour = bb::WHITE; colour <= bb::BLACK; ++colour)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int sq = 0; sq < 64; ++sq)
                        for (int side = bb::WHITE; side <= bb::BLACK; ++side) {
                            const int code = 2 + type + 6 * colour;
                            bb::ProbeMen men;
                            if (!bb::men_of_probe(side, wk, bk, code, sq, 0, 0, 0, 0, men)) continue;
                            if (type == bb::PAWN && (bb::rank_of(sq) == 0 || bb::rank_of(sq) == 7)) continue;
                            if (bb::bare_kings_score(men) == bb::NOT_FOUND) continue;  // kings side by side
                            std::string text(64, '1');
                            text[board_square(wk)] = 'K';
                            text[board_square(bk)] = 'k';
                            const char letter = "QRBNP"[type];
                            text[board_square(sq)] = colour == bb::WHITE ? letter : static_cast<char>(letter | 32);
                            for (int row = 7; row > 0; --row) text.insert(static_cast<std::size_t>(row * 8), 1, '/');
                            text += side == bb::WHITE ? "w-" : "b-";
                            setup_position(text.c_str());
                            if (in_check(1 - pos.side)) continue;
                            const int score = bb::score_of(tables.probe(men));
                            int plies = 0;
                            std::uint8_t stored = score == 0 ? bb::DRAW
                                                  : score > 0 ? bb::win_in((bb::MATE - score + 1) / 2)
                                                              : bb::loss_in((bb::MATE + score) / 2);
                            ++compared;
                            if (score == bb::NOT_FOUND || !oracle_matches(men, stored, plies)) {
                                if (++differ <= MAX_REPORTED)
                                    std::printf("probe %s: score %d, Gaviota %d plies\n", text.c_str(), score, plies);
                            }
                        }
    close_oracle();
    std::printf("3 men: %llu placements probed as the engine probes, %llu differ from Gaviota\n",
                static_cast<unsigned long long>(compared), static_cast<unsigned long long>(differ));
    return differ == 0;
}

bool file_exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The endgame and those its promotions without a capture lead into: the files of its men's count
// that its check reads (the smaller endings are opened for every endgame).
std::vector<const bb::Endgame*> files_read(const bb::Endgame& eg) {
    std::vector<const bb::Endgame*> out{&eg};
    for (int i = 0; i < eg.pieces; ++i) {
        if (eg.type[i] != bb::PAWN) continue;
        for (int type = bb::QUEEN; type < bb::PAWN; ++type) {
            int colour[bb::MAX_PIECES], kinds[bb::MAX_PIECES], slot_of[bb::MAX_PIECES];
            for (int k = 0; k < eg.pieces; ++k) {
                colour[k] = eg.colour[k];
                kinds[k] = k == i ? type : eg.type[k];
            }
            const bb::Endgame* child = nullptr;
            bool flip = false;
            if (bb::resolve_men(eg.pieces, colour, kinds, child, flip, slot_of) &&
                std::find(out.begin(), out.end(), child) == out.end())
                out.push_back(child);
        }
    }
    return out;
}

// Checks an endgame of the most men in a process of its own, which holds only the files it reads
// (every file of the 5-men set would not fit in memory), shared by its workers.
bool check_alone(const bb::Endgame& eg, int workers, int sample) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        tables.open_endgames(files_read(eg));
        const bool ok = check_endgame(eg, workers, sample, std::string());
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    if (child < 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int workers = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    int sample = 1;
    std::string gaviota;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--workers") == 0 && arg + 1 < argc) workers = std::atoi(argv[++arg]);
        else if (std::strcmp(argv[arg], "--gaviota") == 0 && arg + 1 < argc) gaviota = argv[++arg];
        else if (std::strcmp(argv[arg], "--sample") == 0 && arg + 1 < argc) sample = std::atoi(argv[++arg]);
        else if (std::strcmp(argv[arg], "--fifty-only") == 0) fifty_only = true;
        else break;
    }
    if (arg >= argc || workers < 1 || sample < 1) {
        std::fprintf(stderr, "usage: bbverify [--workers N] [--sample N] [--fifty-only] [--gaviota DIR] FOLDER [endgame ...]\n");
        return 2;
    }
    std::string folder = argv[arg++];
    if (!folder.empty() && folder.back() != '/') folder += '/';

    std::vector<const bb::Endgame*> wanted;
    for (; arg < argc; ++arg) {
        const bb::Endgame* eg = bb::find_endgame(argv[arg]);
        if (eg == nullptr) {
            std::fprintf(stderr, "bbverify: %s is not an endgame of ours\n", argv[arg]);
            return 2;
        }
        wanted.push_back(eg);
    }
    if (wanted.empty())
        for (const bb::Endgame& eg : bb::all_endgames())
            if (file_exists(folder + bb::file_name(eg))) wanted.push_back(&eg);
    if (wanted.empty()) {
        std::fprintf(stderr, "bbverify: no bitbase file in %s\n", folder.c_str());
        return 2;
    }
    if (!gaviota.empty()) {
        if (!open_oracle(gaviota)) {
            std::fprintf(stderr, "bbverify: no Gaviota tables in %s\n", gaviota.c_str());
            return 2;
        }
        close_oracle();
    }

    for (const bb::Endgame& eg : bb::all_endgames()) {
        bb::Header h{};
        // A pipe or a folder under the name is refused here and by the tables, never waited on.
        std::FILE* f = bb::open_regular_file(folder + bb::file_name(eg)).file;
        const bool read = f != nullptr && std::fread(&h, sizeof h, 1, f) == 1;
        if (f != nullptr) std::fclose(f);
        long_mates.push_back((read && static_cast<int>(h.longest_mate) > bb::FIFTY_NEEDED_MOVES) ||
                             file_exists(folder + bb::fifty_file_name(eg)));
    }
    fill_zobrist_tables();
    std::strcpy(pos.variant, "normal");
    // The files of up to four men whole in memory, shared by the workers after the fork; those of
    // five men for each endgame as it is checked.
    tables.load(folder, 0, bb::LOAD_ALL_WHOLE);
    tables.open_all(4);
    bool ok = true;
    for (const bb::Endgame* eg : wanted) {
        if (!file_exists(folder + bb::file_name(*eg))) {
            std::printf("%-6s no file\n", eg->name.c_str());
            ok = false;
            continue;
        }
        if (eg->men() == bb::MAX_PIECES + 2) ok = check_alone(*eg, workers, sample) && ok;
        else ok = check_endgame(*eg, workers, sample, eg->men() == 3 ? gaviota : std::string()) && ok;
    }
    if (!gaviota.empty()) ok = compare_every_placement(gaviota) && ok;
    std::printf(ok ? "all positions agree\n" : "DISAGREEMENTS FOUND\n");
    return ok ? 0 : 1;
}
