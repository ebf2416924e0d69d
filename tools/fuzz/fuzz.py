#!/usr/bin/env python3
"""Random and malformed sessions against the engine (meant for the sanitizer build).

Each session is one run of the program fed a random mix of ordinary and hostile lines: xboard
sessions (unreachable and broken set-ups, edit mode, odd numbers, moves of every shape, long
lines, NULs, searches of every kind), console sessions (perft, eval, bench, help, junk) and UCI
sessions. A session counts as
  crash      the program died of a signal, or ended with a status other than 0
  sanitizer  AddressSanitizer or UndefinedBehaviorSanitizer reported on the error stream
  hang       a checked "ping" (xboard) or "isready" (UCI), sent when the engine has been told to
             stop thinking, was not answered within 2 s; or the program did not end within the
             session's time limit after its last line
  illegal    (tracked sessions) the engine played a move that is not legal in the position, or
             refused a legal one, or a line that must be refused whole or answered was not
Tracked sessions keep the game beside the engine's, with Debian's stockfish listing the legal
moves of each position: set-ups of positions from random games with odd en-passant squares,
moves, white/black/playother side flips, undo/remove/force/go/new, lines longer than a command
(with a command hidden past the limit), carriage returns and control bytes around commands, and
numbers past every range; every engine move (xboard "move", UCI "bestmove") is checked.
Bitbase sessions (when the bitbase library and the 3- and 4-men files are beside the engine, in
egbb/) give the engine a folder of its own with the KQKR file (half of them packed, when the
build has bbpack), score positions of it, then change
the file in place while the engine keeps it open (overwritten by another file of the same size,
a run of bytes overwritten, cut short, lengthened) and score them again:
  wrong      after the change, a position the file scored as a win or a loss got a draw or the
             other sign, or one it scored as a draw got a mate (an answer taken from changed data)
Three seeds in sixteen run no lines of their own: "odd files" starts the engine where pipes,
devices, folders and dead links stand in place of the ini file, the random tables, the books and
bitbase files (it must answer, search and end), "library probes" asks the bitbase library beside
the program about random positions; one whose side not to move is in check must get no answer
("wrong" otherwise), and "halfmove counts" sets up positions whose FEN half-move count is sound,
past the fifty-move rule, huge, negative or no number, then moves (xboard setboard and moves,
UCI position fen ... moves): every engine move must be legal and xboard's result lines follow the
count ("illegal" otherwise).
Failing sessions are written to --keep (input lines and the error stream) for replay.
Not a CI test.

    tools/fuzz/fuzz.py --engine build-asan/brenvik --sessions 5000 --parallel 6
"""
import argparse
import concurrent.futures
import os
import queue
import random
import shutil
import string
import subprocess
import sys
import tempfile
import threading
import time

from ep_perft import Stockfish, stockfish_path

PIECES = "PNBRQKpnbrqk"
PING_LIMIT = 2.0
SANITIZER_MARKS = ("AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "LeakSanitizer")
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KNOWN_FENS = [
    START,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1R1b3b/1n1Pqp2/2rP1Npp/3PknPQ/1Pp3pP/n1RP1P2/2Bp1K2/q3B1r1 w - -",
    "QQQQQ3/Q5KQ/Q4Q1k/Q6Q/Q6Q/Q6Q/Q6Q/1QQQQQQQ w - -",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/4P3/1K6/8/8/8/8/8 w - - 0 1",
    "8/8/8/8/8/8/8/8 w - -",
    "4k3/8/8/8/8/8/8/3KK3 w - -",
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w BGbg - 0 1",
    "8/8/8/3k4/8/8/8/K5Q1 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
]


HUGE_NUMBERS = ["9223372036854775807", "-9223372036854775808", "4294967296", "4294967303", "99999999999999999999999"]
# En-passant squares no pawn passed over (wrong rank, occupied, nothing in front), and sound ones.
ODD_EN_PASSANT = [
    "4k3/8/8/8/8/8/3Pp3/7K w - e3 0 1",
    "rnb1q1Br/pppp4/5k2/b4p2/PP2PP2/R1pP4/2P2P1P/4K1NR b K d2 1 1",
    "4k3/7p/8/8/3pP3/4P3/8/1B2K3 b - e3 0 1",
    "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1",
    "4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1",
]


def square(r):
    return r.choice("abcdefgh") + r.choice("12345678")


def junk(r):
    kind = r.randrange(8)
    if kind == 0:
        return ""
    if kind == 1:
        return r.choice([" ", "\t", " \t ", "\x00", "\x00\x00 ", "\r"])
    if kind == 2:
        return "".join(r.choice(string.printable[:94]) for _ in range(r.randrange(1, 40)))
    if kind == 3:
        return r.choice(["x", "e2e4", "ping", "setboard"]) * r.randrange(50, 400)
    if kind == 4:
        return "".join(chr(r.randrange(1, 256)) for _ in range(r.randrange(1, 30))).replace("\n", " ")
    if kind == 5:
        return r.choice(["-1", "99999999999999999999", "2147483648", "-2147483649", "0x10", "1e9", "--"])
    if kind == 6:
        return r.choice(["Quit", "QUIT", "XBOARD", "uciok", "readyok", "pong 1", "move e2e4", "1-0", "#", "c", "."])
    return "\x1b[A\x7f\x08"


def random_fen(r):
    kind = r.randrange(6)
    if kind == 0:
        return r.choice(KNOWN_FENS)
    if kind == 1:
        # Truncated or cut-off known position.
        fen = r.choice(KNOWN_FENS)
        return fen[:r.randrange(len(fen) + 1)]
    board = [["" for _ in range(8)] for _ in range(8)]
    men = r.randrange(0, 40) if kind == 2 else r.randrange(2, 12)
    if kind >= 3:
        for king in "Kk":
            board[r.randrange(8)][r.randrange(8)] = king
    for _ in range(men):
        board[r.randrange(8)][r.randrange(8)] = r.choice(PIECES[:-1] if kind >= 3 else PIECES)
    ranks = []
    for row in board:
        text, empty = "", 0
        for cell in row:
            if cell:
                text += (str(empty) if empty else "") + cell
                empty = 0
            else:
                empty += 1
        ranks.append(text + (str(empty) if empty else ""))
    if kind == 5:
        ranks[r.randrange(8)] += r.choice(["9", "x", "11", "/", "Z"])
    castling = r.choice(["-", "KQkq", "K", "kq", "HAha", "BGbg", "KQkqKQkq", "A", "x"])
    ep = r.choice(["-", "-", "e3", "d6", "a9", "i3", "e"])
    tail = r.choice(["", " 0 1", " 12 40", " x y", " -5 -5"])
    return "/".join(ranks) + " " + r.choice(["w", "b", "w", "x", ""]) + " " + castling + " " + ep + tail


def move_word(r):
    kind = r.randrange(6)
    if kind == 0:
        return square(r) + square(r)
    if kind == 1:
        return square(r) + square(r) + r.choice("qrbnQRBNkx")
    if kind == 2:
        return r.choice(["e2e4", "d2d4", "g1f3", "e7e5", "d7d5", "g8f6", "b1c3", "c7c5", "e1g1", "e8g8"])
    if kind == 3:
        return r.choice(["O-O", "O-O-O", "e9e4", "a0a1", "z1z2", "e2e", "usermove e2e4"])
    if kind == 4:
        return square(r) + " " + square(r)
    return r.choice("abcdefgh") + r.choice("0123456789") + r.choice("abcdefghij") + r.choice("0123456789")


def edit_lines(r):
    lines = ["edit"]
    if r.random() < 0.8:
        lines.append("#")
    for _ in range(r.randrange(0, 20)):
        k = r.randrange(10)
        if k == 0:
            lines.append("c")
        elif k == 1:
            lines.append("x" + square(r))
        elif k == 2:
            lines.append(junk(r))
        else:
            lines.append(r.choice("PNBRQKpnbrqk") + square(r))
    if r.random() < 0.9:
        lines.append(".")
    return lines


# A checked ping: the engine is first told to stop whatever it does (exit ends analysis, force
# takes its side away; input stops any other search), then it must answer at once.
CHECKED_PING = "CHECKED_PING"
CHECKED_READY = "CHECKED_READY"
# Console commands before "xboard" may count for a while: the first check waits for the mode.
XBOARD_ENTERED = "XBOARD_ENTERED"


def xboard_lines(r):
    lines = ["xboard", XBOARD_ENTERED]
    if r.random() < 0.8:
        lines.append("protover 2")
    lines.append(r.choice(["st 0.3", "sd 3", "sd 2", "level 0 0:03 0", "st 0", "sd 1"]))
    for _ in range(r.randrange(5, 60)):
        k = r.randrange(100)
        if k < 20:
            lines.append(move_word(r))
        elif k < 28:
            lines.append("setboard " + random_fen(r))
        elif k < 31:
            lines.extend(edit_lines(r))
        elif k < 38:
            lines.append(CHECKED_PING)
        elif k < 42:
            lines.append("ping %s" % r.choice(["1", "", "-7", "x", "99999999999"]))
        elif k < 50:
            lines.append(junk(r))
        elif k < 53:
            lines.append("analyze")
            lines.extend(r.choice([[], ["e2e4"], ["bogus"], ["."]]))
            lines.append("exit")
        elif k < 56:
            lines.append("go")
        elif k < 58:
            lines.append(r.choice(["hint", "playother", "white", "black"]))
        else:
            lines.append(r.choice([
                "new", "force", "white", "black", "undo", "remove", "hard", "easy", "post", "nopost", "?",
                "result 1-0 {x}", ".", "exit", "bk", "random", "computer", "name x", "rating 1 2", "ics x",
                "accepted x", "rejected x", "otim 100", "time %d" % r.choice([0, 1, 50, 1000, -5, 99999999]),
                "st %d" % r.choice([0, 1, -1]), "sd %d" % r.choice([0, 1, 2, 3, 4, -3, 1000]),
                "level %s" % r.choice(["40 5 0", "0 0:30 1", "1 1", "x y z", "0 0 0", "40 0:01 0.5"]),
                "variant %s" % r.choice(["normal", "fischerandom", "nocastle", "bogus", ""]), "protover 1",
                # Lines longer than a command with a command past the limit, white space and control
                # bytes around commands, numbers past every range.
                "name " + "n" * r.randrange(256, 2000) + r.choice(["ping 31337", "quit", "new", "go"]),
                r.choice(["\r", "\t", " \r", "\x01", "\x1b"]) + r.choice(["ping 5", "usermove e2e4", "go", "undo"]),
                "%s %s" % (r.choice(["ping", "sd", "st", "time", "otim", "memory", "level 40", "level"]),
                           r.choice(HUGE_NUMBERS)),
                "setboard " + r.choice(ODD_EN_PASSANT),
            ]))
    lines.append(CHECKED_PING)
    lines.append(r.choice(["quit", None]))
    return lines


def console_lines(r):
    lines = []
    for _ in range(r.randrange(1, 15)):
        k = r.randrange(12)
        if k == 0:
            lines.append("perft %d" % r.randrange(0, 4))
        elif k == 1:
            lines.append("perft %d %s" % (r.randrange(0, 4), random_fen(r)))
        elif k == 2:
            # A count too long to finish, which the next line stops; from queens only, so that it
            # reaches its long depths within seconds even on the sanitizer build.
            lines.extend(["perft 64 q1q1q1q1/1q1q1k1q/8/8/8/8/1Q1Q1K1Q/Q1Q1Q1Q1 w - - 0 1", "quit"])
            return lines
        elif k == 3:
            lines.append("eval " + random_fen(r) if r.random() < 0.8 else "eval")
        elif k == 4:
            lines.extend(["bench", r.choice(["", "quit", "x"])])
        elif k == 5:
            lines.extend(["test", ""])
        elif k == 6:
            lines.append("help")
        elif k == 7:
            lines.append(r.choice(["perft", "perft x", "perft -3", "perft 2 junk",
                                   "perft 99999999999 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"]))
        else:
            lines.append(junk(r))
    lines.append(r.choice(["quit", None, ""]))
    return lines


def uci_lines(r):
    lines = ["uci"]
    for _ in range(r.randrange(3, 30)):
        k = r.randrange(12)
        if k == 0:
            lines.append("position fen " + random_fen(r) + r.choice(["", " moves e2e4", " moves " + move_word(r)]))
        elif k == 1:
            lines.append("position startpos moves " + " ".join(move_word(r) for _ in range(r.randrange(0, 6))))
        elif k == 2:
            lines.append(r.choice(["go depth 2", "go movetime 100", "go nodes 5000", "go wtime 500 btime 500",
                                   "go depth -1", "go movetime x", "go mate %s" % r.choice(HUGE_NUMBERS),
                                   "go movestogo %s wtime %s btime 100" % (r.choice(HUGE_NUMBERS), r.choice(HUGE_NUMBERS)),
                                   "position fen %s" % r.choice(ODD_EN_PASSANT), "\risready\r"]))
        elif k == 3:
            lines.extend(["go infinite", "stop"])
        elif k == 4:
            lines.append(CHECKED_READY)
        elif k == 5:
            lines.append("setoption name %s value %s" % (r.choice(["Hash", "UCI_Chess960", "Ponder", "Bogus"]),
                                                        r.choice(["1", "0", "true", "lots", "64", "-1"])))
        elif k == 6:
            lines.append(r.choice(["ucinewgame", "isready", "ponderhit", "stop", "debug on"]))
        else:
            lines.append(junk(r))
    lines.append(CHECKED_READY)
    lines.append(r.choice(["quit", None]))
    return lines


# ---- Tracked sessions: the game kept beside the engine's, stockfish as the rules oracle.

ORACLE = threading.local()


class Oracle(Stockfish):
    """Legal moves and FENs from stockfish (one process per worker thread)."""

    def legal(self, fen):
        return self.perft("fen " + fen, 1)[1]

    def after(self, fen, move):
        return self.fen("fen %s moves %s" % (fen, move))

    def in_check(self, fen):
        self.send("position fen " + fen)
        self.send("d")
        return self.until(lambda l: l.startswith("Checkers"))[-1].strip() != "Checkers:"


def oracle():
    if not hasattr(ORACLE, "sf"):
        ORACLE.sf = Oracle(stockfish_path())
    return ORACLE.sf


def flip(fen):
    f = fen.split()
    f[1] = "w" if f[1] == "b" else "b"
    f[3] = "-"
    return " ".join(f)


def odd_en_passant(r, fen, last_move):
    """The FEN with its en-passant field made valid, wrong or hostile."""
    f = fen.split()
    if last_move and last_move[0] == last_move[2] and abs(int(last_move[1]) - int(last_move[3])) == 2:
        passed = last_move[0] + str((int(last_move[1]) + int(last_move[3])) // 2)
    else:
        passed = r.choice("abcdefgh") + r.choice("36")
    kind = r.randrange(5)
    if kind <= 1:
        f[3] = passed
    elif kind == 2:
        f[3] = passed[0] + ("6" if passed[1] == "3" else "3")
    elif kind == 3:
        f[3] = r.choice("abcdefgh") + r.choice("12345678")
    else:
        f[3] = passed[0] + ("2" if passed[1] == "3" else "7")
    return " ".join(f)


def random_game_fen(r):
    """A position of a random game from the start, with an odd en-passant field."""
    sf = oracle()
    fen = START
    last = None
    for _ in range(r.randrange(0, 40)):
        legal = sf.legal(fen)
        if not legal:
            break
        last = r.choice(legal)
        fen = sf.after(fen, last)
    return odd_en_passant(r, fen, last) if r.random() < 0.8 else fen


class TrackedXboard:
    """Drives one xboard session command by command, each closed by a ping, and checks it."""

    def __init__(self, r, send, wait_pong):
        self.r, self.send, self.wait_pong = r, send, wait_pong
        self.fen, self.history = START, []
        self.computer = "b"
        self.number = 0

    def sync(self, line, expect_move=True):
        """Sends line then a ping; answers (problem or None, lines before the pong)."""
        self.send(line)
        self.number += 1
        lines = self.wait_pong(700000 + self.number)
        if lines is None:
            return "hang: ping %d after %r not answered" % (700000 + self.number, line[:60]), []
        return None, lines

    def engine_turns(self, lines):
        """Checks the engine's moves among lines and plays them on the tracked game."""
        sf = oracle()
        for line in lines:
            if line.startswith("Illegal move") or line.startswith("Error"):
                return "illegal: unexpected %r" % line
            if not line.startswith("move "):
                continue
            move = line[5:].strip()
            side = self.fen.split()[1]
            if self.computer != side:
                return "illegal: the engine moved %s for the side it does not play" % move
            if move not in sf.legal(self.fen):
                return "illegal: engine move %s in %s" % (move, self.fen)
            self.history.append(self.fen)
            self.fen = sf.after(self.fen, move)
        side = self.fen.split()[1]
        if self.computer == side and sf.legal(self.fen):
            return "illegal: the engine did not move for %s in %s" % (side, self.fen)
        return None

    def step(self):
        r, sf = self.r, oracle()
        k = r.randrange(100)
        if k < 12:
            fen = random_game_fen(r)
            problem, lines = self.sync("setboard " + fen)
            if problem:
                return problem
            if any(l.startswith("tellusererror") for l in lines):
                return "illegal: a reachable position refused: %s" % fen
            self.fen, self.history, self.computer = normalised_fen(fen), [], None
            return self.engine_turns(lines)
        if k < 40:
            legal = sf.legal(self.fen)
            if not legal:
                return None
            move = r.choice(legal)
            word = r.choice(["", "usermove ", "\r", " \t", "\r usermove "]) + move + r.choice(["", " ", "\r", "\t \r"])
            problem, lines = self.sync(word)
            if problem:
                return problem
            self.history.append(self.fen)
            self.fen = sf.after(self.fen, move)
            return self.engine_turns(lines)
        if k < 50:
            # A side flip, only where the side then not to move is not in check.
            word = r.choice(["white", "black", "playother"])
            if word != "playother":
                wanted = "w" if word == "white" else "b"
                if self.fen.split()[1] != wanted:
                    if sf.in_check(self.fen):
                        return None
                    self.fen = flip(self.fen)
                self.computer = "b" if word == "white" else "w"
            else:
                self.computer = "b" if self.fen.split()[1] == "w" else "w"
            problem, lines = self.sync(word)
            return problem or self.engine_turns(lines)
        if k < 62:
            word = r.choice(["undo", "remove", "undo", "remove", "force"])
            if word == "undo" and self.history:
                self.fen = self.history.pop()
            elif word == "remove" and len(self.history) > 1:
                self.history.pop()
                self.fen = self.history.pop()
            elif word == "force":
                self.computer = None
            problem, lines = self.sync(word)
            return problem or self.engine_turns(lines)
        if k < 68:
            self.computer = self.fen.split()[1]
            problem, lines = self.sync(r.choice(["go", "\rgo", "go\r"]))
            return problem or self.engine_turns(lines)
        if k < 71:
            self.fen, self.history, self.computer = START, [], "b"
            problem, lines = self.sync("new")
            if problem:
                return problem
            problem, more = self.sync("sd 2")
            return problem or self.engine_turns(lines + more)
        if k < 80:
            # A line longer than a command, with a command hidden past the limit.
            hidden = r.choice(["ping 31337", "e2e4", "new", "quit", "go", "white"])
            line = r.choice(["name ", "x", "setboard ", "usermove ", ""]) + "n" * r.randrange(256, 3000) + hidden
            problem, lines = self.sync(line)
            if problem:
                return problem
            errors = [l for l in lines if l.startswith("Error")]
            if len(errors) != 1 or not errors[0].startswith("Error (line too long)") or "pong 31337" in lines:
                return "illegal: overlong line answered %r" % lines[-5:]
            return self.engine_turns([l for l in lines if not l.startswith("Error")])
        if k < 88:
            # Control bytes and white space around a command; junk that is no command at all.
            n = r.choice(HUGE_NUMBERS[:1] + ["12", "-3"])
            pad = lambda: "".join(r.choice([" ", "\t", "\r"]) for _ in range(r.randrange(0, 4)))
            if r.random() < 0.5:
                pid = 800000 + self.number
                problem, lines = self.sync(pad() + "ping %d" % pid + pad())
                if problem:
                    return problem
                if "pong %d" % pid not in lines:
                    return "illegal: ping with white space around it not answered: %r" % lines[-3:]
                return self.engine_turns(lines)
            junk = "".join(chr(r.choice([1, 2, 7, 8, 11, 12, 27, 127])) for _ in range(r.randrange(1, 5))) + n
            problem, lines = self.sync(junk)
            return problem or self.engine_turns([l for l in lines if not l.startswith("Error (unknown command)")])
        # Numbers past every range; none of them changes the game.
        n = r.choice(HUGE_NUMBERS)
        word = r.choice(["ping %s", "time %s", "otim %s", "level %s 5 0", "level 0 %s 0", "st %s", "sd %s",
                         "level 40 0:%s 1"]) % n
        problem, lines = self.sync(word)
        if problem:
            return problem
        problem, more = self.sync("sd 2")
        return problem or self.engine_turns(lines + more)


def normalised_fen(fen):
    """The FEN as stockfish reads it (an en-passant square no pawn can take dropped)."""
    return oracle().fen("fen " + fen)


class TrackedUci:
    """Drives one UCI session: positions with odd en-passant squares and moves, searches with
    hostile limits; every bestmove is checked against the position."""

    def __init__(self, r, send, wait_for):
        self.r, self.send, self.wait_for = r, send, wait_for

    def step(self):
        r, sf = self.r, oracle()
        pad = lambda: r.choice(["", "", "\r", " \t", "\r "])
        if r.random() < 0.05:
            # Just past the longest line taken (1 MB).
            line = "position startpos moves " + "e2e4 " * r.randrange(210000, 220000)
            self.send(line)
            self.send(pad() + "isready" + pad())
            got = self.wait_for("readyok", 10)
            if got is None:
                return "hang: isready after an overlong line not answered"
            if not any(l.startswith("info string line too long") for l in got):
                return "illegal: an overlong UCI line was not refused"
            return None
        fen = random_game_fen(r)
        model = normalised_fen(fen)
        moves = []
        for _ in range(r.randrange(0, 4)):
            legal = sf.legal(model)
            if not legal:
                break
            moves.append(r.choice(legal))
            model = sf.after(model, moves[-1])
        legal = sf.legal(model)
        n = r.choice(HUGE_NUMBERS)
        go = r.choice(["go depth 2", "go mate %s" % n, "go depth %s nodes 3000" % n, "go movetime 50",
                       "go wtime %s btime %s winc %s binc %s movestogo %s depth 3" % (n, n, n, n, n),
                       "go wtime -%s btime -%s" % (n, n), "go nodes %s depth 2" % n])
        self.send(pad() + "position fen " + fen + (" moves " + " ".join(moves) if moves else "") + pad())
        self.send(pad() + go + pad())
        # A mate or depth limit past reach searches until stopped.
        time.sleep(r.random() * 0.2)
        self.send(pad() + "stop")
        got = self.wait_for("bestmove", 20)
        if got is None:
            self.send("stop")
            return "hang: no bestmove after %r" % go
        refused = [l for l in got if l.startswith("info string") and "kept" in l or "illegal move" in l]
        if refused:
            return "illegal: a legal position or move refused: %r (%s %s)" % (refused, fen, moves)
        best = got[-1].split()[1]
        if legal and best not in legal:
            return "illegal: bestmove %s in %s" % (best, model)
        if not legal and best != "0000":
            return "illegal: bestmove %s with no legal move in %s" % (best, model)
        return None


def bitbase_sources(engine, files):
    """The library beside the engine, the folder of the files a bitbase session uses and the
    packer of the build (or None: plain files only), or None."""
    library = os.path.join(os.path.dirname(engine), "egbb", "egbbso.so")
    packer = os.path.join(os.path.dirname(engine), "bitbases", "tools", "bbpack")
    files = files or os.path.dirname(library)
    if os.path.isfile(library) and all(os.path.isfile(os.path.join(files, name)) for name in BITBASE_FILES):
        return library, files, packer if os.access(packer, os.X_OK) else None
    return None


BITBASE_FILES = ("kqkr.bvk", "kqkq.bvk", "kqk.bvk", "krk.bvk")
BITBASE_FEN = "1R6/8/8/4k2q/8/4K3/8/8 b - - 0 1"  # Black wins: read as KQKR, colours flipped


def random_kqkr_fen(r):
    """A legal KQKR position (either colour holding the queen), the side not to move not in check."""
    while True:
        squares = r.sample(range(64), 4)
        board = [""] * 64
        flip = r.random() < 0.5
        for sq, man in zip(squares, "KQkr" if not flip else "kqKR"):
            board[sq] = man
        ranks = []
        for rank in range(7, -1, -1):
            text, empty = "", 0
            for file in range(8):
                cell = board[rank * 8 + file]
                if cell:
                    text += (str(empty) if empty else "") + cell
                    empty = 0
                else:
                    empty += 1
            ranks.append(text + (str(empty) if empty else ""))
        side = r.choice("wb")
        placement = "/".join(ranks)
        other = "b" if side == "w" else "w"
        wk, bk = board.index("K"), board.index("k")
        if max(abs(wk % 8 - bk % 8), abs(wk // 8 - bk // 8)) <= 1:
            continue
        if oracle().in_check("%s %s - - 0 1" % (placement, other)):
            continue
        return "%s %s - - 0 1" % (placement, side)


def change_in_place(r, path):
    """Changes a bitbase file without making a new one (the same inode, as cp over it does)."""
    size = os.path.getsize(path)
    kind = r.randrange(4)
    if kind == 0:
        with open(os.path.join(os.path.dirname(path), "kqkq.bvk"), "rb") as f:
            other = f.read()
        with open(path, "r+b") as f:
            f.truncate(0)
            f.write(other)
        return "overwritten by kqkq.bvk"
    with open(path, "r+b") as f:
        if kind == 1:
            at, length = r.randrange(128, size), r.randrange(1, 300000)
            f.seek(at)
            f.write(os.urandom(min(length, size - at)))
            return "%d bytes from %d overwritten" % (min(length, size - at), at)
        if kind == 2:
            at = r.randrange(128, size)
            f.truncate(at)
            return "cut to %d bytes" % at
        f.seek(0, os.SEEK_END)
        f.write(bytes(r.randrange(256) for _ in range(r.randrange(1, 5000))))
        return "lengthened"


def uci_score(lines):
    """The last score of a search's info lines, mate scores as +-(100000 - plies)."""
    score = None
    for line in lines:
        words = line.split()
        if "score" in words and words[0] == "info":
            at = words.index("score")
            kind, value = words[at + 1], int(words[at + 2])
            score = value if kind == "cp" else (100000 - 2 * abs(value)) * (1 if value > 0 else -1)
    return score


def start_engine(engine, cwd, env, sent):
    """The engine started in cwd, its output lines read into a queue (None at its end) and its
    errors into a list: (proc, out, err, send), send writing a line and noting it in sent."""
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            cwd=cwd, env=env)
    out = queue.Queue()
    err = []

    def read_out():
        for raw in proc.stdout:
            out.put(raw.decode("latin-1").rstrip("\r\n"))
        out.put(None)

    threading.Thread(target=read_out, daemon=True).start()
    threading.Thread(target=lambda: err.append(proc.stderr.read().decode("latin-1")), daemon=True).start()

    def send(text):
        sent.append(text)
        proc.stdin.write((text + "\n").encode("latin-1"))
        proc.stdin.flush()

    return proc, out, err, send


def run_bitbase_session(engine, sources, seed, limit):
    """Scores KQKR positions with the file as made, changes it in place, scores them again."""
    r = random.Random(seed)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    fens = [BITBASE_FEN] + [random_kqkr_fen(r) for _ in range(r.randrange(10, 30))]
    sent, errors, problem, code, killed = [], "", None, None, False
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "egbb")
        os.mkdir(folder)
        shutil.copy(sources[0], folder)
        for name in BITBASE_FILES:
            shutil.copy(os.path.join(sources[1], name), folder)
        # Half the sessions on packed files, in small blocks so that the cache holds many.
        if sources[2] and r.random() < 0.5:
            packed = subprocess.run([sources[2], "--block", "4096", "--level", "3", folder, folder],
                                    capture_output=True, text=True)
            if packed.returncode != 0:
                return {"seed": seed, "kind": "bitbase", "code": None, "crash": False, "sanitizer": False,
                        "hang": "bbpack failed: " + packed.stderr.strip(), "illegal": None, "wrong": None,
                        "sent": sent, "stderr": packed.stderr}
            sent.append("# the files packed")
        with open(os.path.join(tmp, "brenvik.ini"), "w") as f:
            f.write("path %s/\nload_type %d\ncache_size %d\n" % (folder, r.choice([0, 0, 0, 1, 3]),
                                                                    r.choice([1, 4, 32])))
        proc, out, err, send = start_engine(engine, tmp, env, sent)

        def until(last, seconds):
            got, end = [], time.monotonic() + seconds
            while time.monotonic() < end:
                try:
                    line = out.get(timeout=max(0.01, end - time.monotonic()))
                except queue.Empty:
                    break
                if line is None:
                    return None
                got.append(line)
                if line == last or line.startswith(last + " "):
                    return got
            return None

        def scores():
            found = []
            for fen in fens:
                send("ucinewgame")
                send("position fen " + fen)
                send("go depth %d" % r.randrange(3, 7))
                got = until("bestmove", limit)
                if got is None:
                    return None
                found.append(uci_score(got))
            return found

        try:
            send("uci")
            if until("uciok", limit) is None:
                problem = "hang: no uciok"
            before = None if problem else scores()
            if before is None and not problem:
                problem = "hang: no bestmove before the change"
            if not problem:
                how = change_in_place(r, os.path.join(folder, "kqkr.bvk"))
                sent.append("# kqkr.bvk " + how)
                after = scores()
                if after is None:
                    problem = "hang: no bestmove after the change"
                else:
                    for fen, was, now in zip(fens, before, after):
                        # The file is exact: a search without it may score a win lower or find
                        # another mate (its distances are not exact), but never a draw or a loss,
                        # nor a mate where the file draws.
                        if was is None:
                            continue
                        if abs(was) > 90000:
                            bad = now is None or now * was <= 0
                        else:
                            bad = was == 0 and now is not None and abs(now) > 90000
                        if bad:
                            problem = "wrong: %s scored %s with the file as made, %s after it was %s" % (
                                fen, was, now, how)
                            break
            send("quit")
            proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            code = proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            killed = True
            problem = problem or "hang: still running %d s after the end of its input" % limit
        time.sleep(0.05)
        errors = "".join(err)
    sanitizer = any(mark in errors for mark in SANITIZER_MARKS)
    wrong = problem if problem and problem.startswith("wrong") else None
    return {"seed": seed, "kind": "bitbase", "code": code, "crash": not killed and code != 0, "sanitizer": sanitizer,
            "hang": None if wrong else problem, "illegal": None, "wrong": wrong, "sent": sent, "stderr": errors}


# ---- Names that are not files, and the library's positions that cannot arise.

# What may stand under a name the engine reads, in place of the file.
ODD_FILES = {
    "pipe": os.mkfifo,
    "/dev/zero": lambda p: os.symlink("/dev/zero", p),
    "/dev/urandom": lambda p: os.symlink("/dev/urandom", p),
    "/dev/null": lambda p: os.symlink("/dev/null", p),
    "folder": os.mkdir,
    "link to itself": lambda p: os.symlink(os.path.basename(p), p),
    "dangling link": lambda p: os.symlink(p + ".gone", p),
}
# Bitbase files of 5 men (not built beside the program) and of 3-4 men, and fifty-move files.
ODD_BITBASE_NAMES = ["kqrkr.bvk", "krpkr.bvk", "kqpkq.bvk", "kbbkn.bvz", "krpkb.bvz", "kqkr.bvk", "kqk.bvk",
                     "krkp.bvk", "kpkp.bvk", "kqkr.bvz"]


def odd_files_session(engine, seed, limit):
    """A session started in a folder where some of the ini file, the random tables, the books, the
    bitbase library and its files are pipes, devices, folders or links that lead nowhere: the
    engine must answer uciok and readyok (or feature done=1 and pong), search, and end on quit."""
    r = random.Random(seed ^ 0x0DDF)
    built = os.path.join(os.path.dirname(engine), "egbb")
    with tempfile.TemporaryDirectory() as tmp:
        egbb = os.path.join(tmp, "egbb")
        os.mkdir(egbb)
        if os.path.isdir(built):
            for name in os.listdir(built):
                if name.endswith((".so", ".dll", ".bvk", ".bvz")):
                    os.symlink(os.path.join(built, name), os.path.join(egbb, name))
        files = {
            "brenvik.ini": "ownbook on\nmainbook main.bkt\ntourbook tour.bkt\npolybook book.bin\nload_type %d\n"
                           "cache_size %d\n" % (r.randrange(4), r.choice([0, 1, 16])),
            "random1.bin": bytes(r.randrange(256) for _ in range(4096)),
            "random2.bin": bytes(r.randrange(256) for _ in range(4096)),
            "main.bkt": bytes(r.randrange(256) for _ in range(r.randrange(0, 600))),
            "tour.bkt": bytes(r.randrange(256) for _ in range(r.randrange(0, 600))),
            "book.bin": bytes(16 * r.randrange(0, 4)),
        }
        for name, content in files.items():
            with open(os.path.join(tmp, name), "w" if isinstance(content, str) else "wb") as f:
                f.write(content)
        names = list(files) + ["egbb/egbbso.so"] + ["egbb/" + n for n in ODD_BITBASE_NAMES]
        placed = []
        for name in r.sample(names, r.randrange(1, 5)):
            kind = r.choice(sorted(ODD_FILES))
            path = os.path.join(tmp, name)
            if os.path.lexists(path):
                os.remove(path)
            ODD_FILES[kind](path)
            placed.append("%s as %s" % (name, kind))
        uci = r.random() < 0.5
        if uci:
            steps = [("uci", "uciok"), ("isready", "readyok"), ("position fen 8/8/8/4k3/8/8/3QK3/7r w - - 0 1", None),
                     ("go depth 5", "bestmove"), ("isready", "readyok")]
        else:
            steps = [("xboard", None), ("protover 2", "feature done=1"), ("ping 1", "pong 1"),
                     ("setboard 8/8/8/4k3/8/8/3QK3/7r w - - 0 1", None), ("sd 5", None), ("go", "move"),
                     ("ping 2", "pong 2")]
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=tmp, env=env)
        out = queue.Queue()
        err = []
        threading.Thread(target=lambda: [out.put(l.decode("latin-1").rstrip("\r\n")) for l in proc.stdout] and None,
                         daemon=True).start()
        threading.Thread(target=lambda: err.append(proc.stderr.read().decode("latin-1")), daemon=True).start()
        problem = None
        sent = []
        try:
            for line, answer in steps:
                sent.append(line)
                proc.stdin.write((line + "\n").encode())
                proc.stdin.flush()
                end = time.monotonic() + 10
                while answer is not None:
                    try:
                        got = out.get(timeout=max(0.0, end - time.monotonic()))
                    except queue.Empty:
                        problem = "hang: no '%s' after '%s' (%s)" % (answer, line, ", ".join(placed))
                        break
                    if got == answer or got.startswith(answer + " "):
                        break
                if problem:
                    break
            sent.append("quit")
            proc.stdin.write(b"quit\n")
            proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        killed = False
        try:
            code = proc.wait(timeout=limit if not problem else 5)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            killed = True
            problem = problem or "hang: still running %d s after quit (%s)" % (limit, ", ".join(placed))
        time.sleep(0.05)
        errors = "files: %s\n%s" % (", ".join(placed), "".join(err))
        return {"seed": seed, "kind": "odd files", "code": code, "crash": not killed and code != 0,
                "sanitizer": any(mark in errors for mark in SANITIZER_MARKS), "hang": problem, "illegal": None,
                "wrong": None, "sent": sent, "stderr": errors}


def reaches(kind, colour, at, target, taken):
    """Whether a man ("QRBNP", colour 0 White) on square at attacks target, over empty squares."""
    if kind in "PN":
        steps = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)] if kind == "N" else \
            [(-1, 1 - 2 * colour), (1, 1 - 2 * colour)]
        return any((at % 8 + x, at // 8 + y) == (target % 8, target // 8) for x, y in steps)
    lines = {"R": [(1, 0), (-1, 0), (0, 1), (0, -1)], "B": [(1, 1), (1, -1), (-1, 1), (-1, -1)]}
    for x, y in lines.get(kind, lines["R"] + lines["B"]):
        f, rank = at % 8 + x, at // 8 + y
        while 0 <= f < 8 and 0 <= rank < 8:
            if f + 8 * rank == target:
                return True
            if f + 8 * rank in taken:
                break
            f, rank = f + x, rank + y
    return False


def probe_library(library, seed, probes=3000):
    """Run in a child process: probes of random positions with 1-3 men beside the kings. Every
    position whose side not to move is in check gets no answer (99999); every other one of 3-4
    men, whose files are beside the library, gets one. Prints each wrong answer; 1 when any."""
    import ctypes
    r = random.Random(seed)
    lib = ctypes.CDLL(library)
    lib.load_egbb_5men(os.path.join(os.path.dirname(library), "").encode(), r.choice([0, 1 << 16, 1 << 20]),
                       r.randrange(4))
    wrong = 0
    for _ in range(probes):
        side = r.randrange(2)
        kings = r.sample(range(64), 2)
        men = [(r.choice("QRBNP"), r.randrange(2), r.randrange(64)) for _ in range(r.randrange(1, 4))]
        taken = kings + [at for _, _, at in men]
        if len(set(taken)) < len(taken) or max(abs(kings[0] % 8 - kings[1] % 8), abs(kings[0] // 8 - kings[1] // 8)) < 2:
            continue
        if any(k == "P" and at // 8 in (0, 7) for k, _, at in men):
            continue
        check = any(c == side and reaches(k, c, at, kings[1 - side], taken) for k, c, at in men)
        args = [side, kings[0], kings[1]]
        for k, c, at in men + [(None, 0, 0)] * (3 - len(men)):
            args += [0, 0] if k is None else [2 + "QRBNP".index(k) + 6 * c, at]
        score = lib.probe_egbb_5men(*args)
        if (check and score != 99999) or (not check and len(men) < 3 and score == 99999):
            print("probe_egbb_5men(%s) = %d, %s" % (", ".join(map(str, args)), score,
                                                    "the side not to move is in check" if check else "a position"))
            wrong += 1
    return 1 if wrong else 0


def library_probe_session(engine, seed, limit):
    """probe_library in a child process, so that a crash of the library is one, and is seen."""
    library = os.path.join(os.path.dirname(engine), "egbb", "egbbso.so")
    if not os.path.exists(library):
        return {"seed": seed, "kind": "library probes (no library)", "code": 0, "crash": False, "sanitizer": False,
                "hang": None, "illegal": None, "wrong": None, "sent": [], "stderr": ""}
    child = [sys.executable, "-c", "import sys, fuzz; sys.exit(fuzz.probe_library(sys.argv[1], int(sys.argv[2])))",
             library, str(seed)]
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
    try:
        done = subprocess.run(child, capture_output=True, text=True, timeout=limit, env=env)
        code, said, problem = done.returncode, done.stdout + done.stderr, None
    except subprocess.TimeoutExpired:
        code, said, problem = None, "", "hang: library probes still running after %d s" % limit
    wrong = "wrong: answers of the library\n" + said if code == 1 else None
    return {"seed": seed, "kind": "library probes", "code": code, "crash": code not in (0, 1, None),
            "sanitizer": any(mark in said for mark in SANITIZER_MARKS), "hang": problem, "illegal": None,
            "wrong": wrong, "sent": [" ".join(child[3:])], "stderr": said}


# Half-move counts of every shape for the FEN's fifth word, and move numbers after them.
HALFMOVE_COUNTS = ["0", "0", "98", "99", "100", "101", "150", "1000", "99999999999", "9" * 40, "007", "-1", "-0",
                   "+5", "x", "1e3", "0x10", "12x", "", ""]
MOVE_NUMBERS = ["1", "80", "0", "-3", "x", "99999999999", ""]
HALFMOVE_BASES = ["8/8/8/4k3/8/8/3QK3/7r w - -", "8/8/8/3k4/8/8/8/K5Q1 w - -", "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
                  "4k3/8/8/8/8/8/8/R3K3 b - -", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                  "7k/5Q2/6K1/8/8/8/8/8 b - -"]


def halfmove_session(engine, seed, limit):
    """Set-ups whose half-move count is sound, past the rule, huge, negative or no number, over
    xboard (setboard, moves in force mode, then the engine moves) or UCI (position fen ... moves,
    go). Beside the usual crash, sanitizer and hang checks: every engine move is legal, a
    reachable position is never refused for its count, and xboard's result lines follow the count
    as the engine reads it (plain decimal, else 0): a mate is announced as one whatever the count,
    the fifty-move draw only past 99 plies, and some draw once past 99 with a move left; a
    repetition only where the position stood twice before since the last capture or pawn move
    (counted from the set-up, whatever the count)."""
    from ep_perft import at, board_of

    r = random.Random(seed ^ 0xF1F7)
    sf = oracle()
    uci = r.random() < 0.5
    sent, problem = [], None
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")

    def read_count(fen):
        words = fen.split()
        word = words[4] if len(words) > 4 else ""
        return min(int(word), 1000) if word.isdigit() and word.isascii() else 0

    def step_resets(fen, move):
        rows = board_of(fen.split()[0])
        return at(rows, move[:2]) in "Pp" or at(rows, move[2:4]) != "."

    def shape(fen):
        return " ".join(fen.split()[:3])  # placement, side, castling: ep left out, so never too strict

    with tempfile.TemporaryDirectory() as tmp:
        proc, out, err, send = start_engine(engine, tmp, env, sent)

        def until(last, seconds=20):
            """The lines up to the one starting with `last`, or None on time-out or end of output."""
            got, end = [], time.monotonic() + seconds
            while True:
                try:
                    line = out.get(timeout=max(0.0, end - time.monotonic()))
                except queue.Empty:
                    return None
                if line is None:
                    return None
                got.append(line)
                if line == last or line.startswith(last + " "):
                    return got

        number = [0]

        def ping():
            number[0] += 1
            send("ping %d" % (600000 + number[0]))
            got = until("pong %d" % (600000 + number[0]))
            return got[:-1] if got is not None else None

        def check_results(lines, fen, count, seen):
            """xboard's result lines after a move, against the tracked position and count."""
            results = [l for l in lines if l.startswith(("1-0 ", "0-1 ", "1/2-1/2 "))]
            legal = sf.legal(fen)
            if not legal:
                wanted = ("0-1 {Black mates}" if fen.split()[1] == "w" else "1-0 {White mates}") if sf.in_check(
                    fen) else "1/2-1/2 {Stalemate}"
                return None if results == [wanted] else "illegal: result %r, wanted %r in %s (count %d)" % (
                    results, wanted, fen, count)
            if any("mates" in l or "Stalemate" in l for l in results):
                return "illegal: result %r with a legal move in %s" % (results, fen)
            if "1/2-1/2 {Draw by 50 move rule}" in results and count <= 99:
                return "illegal: fifty-move draw at count %d in %s" % (count, fen)
            if "1/2-1/2 {Draw by repetition}" in results and seen.count(shape(fen)) < 3:
                return "illegal: repetition announced in %s, seen %d times" % (fen, seen.count(shape(fen)))
            if count > 99 and not any(l.startswith("1/2-1/2") for l in results):
                return "illegal: no draw at count %d in %s" % (count, fen)
            return None

        try:
            if uci:
                send("uci")
                problem = None if until("uciok") is not None else "hang: no uciok"
            else:
                send("xboard")
                send("protover 2")
                problem = None if until("feature done=1") is not None else "hang: xboard mode not entered"
            for _ in range(r.randrange(3, 9)):
                if problem:
                    break
                base = random_game_fen(r) if r.random() < 0.3 else r.choice(HALFMOVE_BASES)
                base = " ".join(base.split()[:4])
                words = [w for w in (r.choice(HALFMOVE_COUNTS), r.choice(MOVE_NUMBERS)) if w]
                fen = " ".join([base] + words)
                start = normalised_fen(base + " 0 1")
                model, moves = start, []
                # Random moves, mostly quiet, often a step back that brings a position again.
                for _ in range(r.randrange(0, 10)):
                    legal = sf.legal(model)
                    if not legal:
                        break
                    quiet = [m for m in legal if not step_resets(model, m)]
                    back = moves[-2][2:4] + moves[-2][:2] if len(moves) >= 2 else None
                    if back in quiet and r.random() < 0.6:
                        move = back
                    elif quiet and r.random() < 0.8:
                        move = r.choice(quiet)
                    else:
                        move = r.choice(legal)
                    moves.append(move)
                    model = sf.after(model, move)
                legal = sf.legal(model)
                if uci:
                    send("position fen " + fen + (" moves " + " ".join(moves) if moves else ""))
                    send("go depth %d" % r.randrange(1, 5))
                    got = until("bestmove", 60)
                    if got is None:
                        problem = "hang: no bestmove after %s" % sent[-2]
                        break
                    refused = [l for l in got if l.startswith("info string") and ("kept" in l or "illegal" in l)]
                    best = got[-1].split()[1] if len(got[-1].split()) > 1 else ""
                    if refused:
                        problem = "illegal: %r for %s" % (refused, sent[-2])
                    elif legal and best not in legal:
                        problem = "illegal: bestmove %s in %s (%s)" % (best, model, sent[-2])
                    elif not legal and best != "0000":
                        problem = "illegal: bestmove %s with no legal move in %s" % (best, model)
                    continue
                send("new")
                send("force")
                send("setboard " + fen)
                got = ping()
                if got is None:
                    problem = "hang: no pong after setboard " + fen
                    break
                if any(l.startswith(("tellusererror", "Error", "Illegal")) for l in got):
                    problem = "illegal: setboard %s answered %r" % (fen, got[-3:])
                    break
                # The moves again, one by one, each result line checked.
                track, track_count, track_seen = start, read_count(fen), [shape(start)]
                for move in moves:
                    send(move)
                    got = ping()
                    if got is None:
                        problem = "hang: no pong after %s" % move
                        break
                    if step_resets(track, move):
                        track_count, track_seen = 0, []
                    else:
                        track_count += 1
                    track = sf.after(track, move)
                    track_seen.append(shape(track))
                    problem = check_results(got, track, track_count, track_seen)
                    if problem:
                        break
                if problem or not legal:
                    continue
                # The engine moves from there: a legal move, then the result line it brings.
                send("sd %d" % r.randrange(1, 4))
                send("go")
                got = until("move", 60)
                if got is None:
                    problem = "hang: no move from %s" % track
                    break
                move = got[-1].split()[1]
                if move not in legal:
                    problem = "illegal: engine move %s in %s (count %d)" % (move, track, track_count)
                    break
                more = ping()
                if more is None:
                    problem = "hang: no pong after the engine's move"
                    break
                if step_resets(track, move):
                    track_count, track_seen = 0, []
                else:
                    track_count += 1
                track = sf.after(track, move)
                track_seen.append(shape(track))
                problem = check_results(got + more, track, track_count, track_seen)
            send("quit")
            proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        killed = False
        try:
            code = proc.wait(timeout=limit if not problem else 5)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            killed = True
            problem = problem or "hang: still running %d s after quit" % limit
        time.sleep(0.05)
        errors = "".join(err)
        illegal = problem if problem and problem.startswith("illegal") else None
        return {"seed": seed, "kind": "halfmove counts (%s)" % ("uci" if uci else "xboard"), "code": code,
                "crash": not killed and code != 0, "sanitizer": any(mark in errors for mark in SANITIZER_MARKS),
                "hang": None if illegal else problem, "illegal": illegal, "wrong": None, "sent": sent,
                "stderr": errors}


# Sessions of these seeds (modulo 16) set up their own folder or process in place of a session of lines.
OWN_SESSIONS = {5: odd_files_session, 8: halfmove_session, 11: library_probe_session}

def make_session(seed):
    r = random.Random(seed)
    kind = r.choices(["xboard", "console", "uci", "tracked xboard", "tracked uci"], [6, 2, 2, 5, 3])[0]
    if kind.startswith("tracked"):
        return kind, r.randrange(5, 30)
    if kind == "xboard":
        return kind, xboard_lines(r)
    if kind == "console":
        lines = console_lines(r)
        if r.random() < 0.3:
            # bench's "Press Return" takes a line (and an empty line repeats bench): two lines
            # of padding, so that "xboard" itself is read as a command.
            lines = [l for l in lines if l is not None and l != "quit"] + ["help", "help"] + xboard_lines(r)
        return kind, lines
    return kind, uci_lines(r)


def run_session(engine, seed, limit, bitbases=None, bitbase_share=0.0):
    if seed % 16 in OWN_SESSIONS:
        return OWN_SESSIONS[seed % 16](engine, seed, limit)
    if bitbases and random.Random(seed ^ 0xB17B).random() < bitbase_share:
        return run_bitbase_session(engine, bitbases, seed, limit)
    kind, lines = make_session(seed)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    with tempfile.TemporaryDirectory() as tmp:
        r = random.Random(seed ^ 0x5A5A)
        if r.random() < 0.3:
            with open(os.path.join(tmp, "brenvik.ini"), "w") as f:
                f.write(r.choice(["hash 1\n", "hash 0\necache 0\n", "castling HAha\n", "hash 64\necache 16\n",
                                  "ownbook on\nmainbook .\n", "\n\nhash\n", "men 2\n", "castling bogus\n"]))
        proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=tmp, env=env)
        out = queue.Queue()
        err = []

        def read_out():
            for raw in proc.stdout:
                out.put(raw.decode("latin-1").rstrip("\r\n"))
            out.put(None)

        def read_err():
            err.append(proc.stderr.read().decode("latin-1"))

        threading.Thread(target=read_out, daemon=True).start()
        threading.Thread(target=read_err, daemon=True).start()
        problem = None
        ended = False
        sent = []
        number = 0

        def send(text):
            sent.append(text)
            proc.stdin.write((text + "\n").encode("latin-1"))
            proc.stdin.flush()

        def collect(matches, seconds):
            """The lines up to the first that satisfies matches; None on time-out or end of output."""
            nonlocal ended
            got = []
            end = time.monotonic() + seconds
            while True:
                left = end - time.monotonic()
                if left <= 0:
                    return None
                try:
                    line = out.get(timeout=left)
                except queue.Empty:
                    return None
                if line is None:
                    ended = True
                    return None
                got.append(line)
                if matches(line):
                    return got

        def wait_for(matches, seconds):
            return collect(matches, seconds) is not None

        def wait_line(wanted, seconds):
            return wait_for(lambda line: line == wanted, seconds)

        def wait_line_ending(wanted, seconds):
            return wait_for(lambda line: line.endswith(wanted), seconds)

        def wait_collect(last, seconds):
            return collect(lambda line: line == last or line.startswith(last + " "), seconds)

        def ping_collect(number):
            send("ping %d" % number)
            got = wait_collect("pong %d" % number, 10)
            return got[:-1] if got is not None else None

        if kind.startswith("tracked"):
            steps = lines
            try:
                if kind == "tracked xboard":
                    send("xboard")
                    send("protover 2")
                    if not wait_line("feature done=1", limit):
                        problem = "hang: xboard mode not entered"
                    send("sd 2")
                    driver = TrackedXboard(random.Random(seed ^ 0x77), send, ping_collect)
                else:
                    send("uci")
                    if wait_collect("uciok", limit) is None:
                        problem = "hang: no uciok"
                    driver = TrackedUci(random.Random(seed ^ 0x77), send, wait_collect)
                for _ in range(steps):
                    if problem or ended:
                        break
                    problem = driver.step()
                send("quit")
            except (BrokenPipeError, OSError):
                pass
            lines = []
        try:
            for line in lines:
                if line is None:
                    break
                if line == CHECKED_PING:
                    number += 1
                    send("exit")
                    send("force")
                    send("ping %d" % (900000 + number))
                    if not wait_line("pong %d" % (900000 + number), PING_LIMIT) and not ended:
                        problem = "hang: ping %d not answered within %.0f s" % (900000 + number, PING_LIMIT)
                        break
                elif line == XBOARD_ENTERED:
                    # Only xboard mode answers a ping.
                    send("ping 424242")
                    if not wait_line("pong 424242", limit) and not ended:
                        problem = "hang: xboard mode not entered within %d s" % limit
                        break
                elif line == CHECKED_READY:
                    send("stop")
                    send("isready")
                    if not wait_line("readyok", PING_LIMIT) and not ended:
                        problem = "hang: isready not answered within %.0f s" % PING_LIMIT
                        break
                else:
                    send(line)
                if ended:
                    break
        except (BrokenPipeError, OSError):
            pass
        try:
            proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        killed = False
        try:
            code = proc.wait(timeout=limit if not problem else 5)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            killed = True
            problem = problem or "hang: still running %d s after the end of its input" % limit
        time.sleep(0.05)
        errors = "".join(err)
        sanitizer = any(mark in errors for mark in SANITIZER_MARKS)
        crash = not killed and code != 0
        illegal = problem if problem and problem.startswith("illegal") else None
        return {"seed": seed, "kind": kind, "code": code, "crash": crash, "sanitizer": sanitizer,
                "hang": None if illegal else problem, "illegal": illegal, "wrong": None, "sent": sent,
                "stderr": errors}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build-asan/brenvik")
    ap.add_argument("--sessions", type=int, default=100)
    ap.add_argument("--parallel", type=int, default=4)
    ap.add_argument("--timeout", type=int, default=60, help="seconds a session may run after its last line")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", default="fuzz-failures", help="folder for the failing sessions")
    ap.add_argument("--bitbase-files", help="folder of the 3- and 4-men files for the bitbase sessions "
                    "(default: egbb/ beside the engine, where its library is)")
    ap.add_argument("--bitbase-share", type=float, default=0.05, help="share of bitbase sessions")
    args = ap.parse_args()
    engine = os.path.abspath(args.engine)
    bitbases = bitbase_sources(engine, args.bitbase_files)
    if not bitbases:
        print("fuzz: no bitbase library and files beside the engine (or --bitbase-files): no bitbase sessions",
              file=sys.stderr)
    if not stockfish_path():
        print("fuzz: the tracked sessions need stockfish (apt-get install stockfish)", file=sys.stderr)
        return 2
    counts = {"sessions": 0, "crashes": 0, "sanitizer reports": 0, "hangs": 0, "illegal": 0, "wrong": 0}
    kinds = {}
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(args.parallel, 6)) as pool:
        futures = [pool.submit(run_session, engine, args.seed * 1000003 + i, args.timeout, bitbases,
                               args.bitbase_share)
                   for i in range(args.sessions)]
        for future in concurrent.futures.as_completed(futures):
            result = future.result()
            counts["sessions"] += 1
            kinds[result["kind"]] = kinds.get(result["kind"], 0) + 1
            bad = False
            if result["crash"]:
                counts["crashes"] += 1
                bad = True
            if result["sanitizer"]:
                counts["sanitizer reports"] += 1
                bad = True
            if result["hang"]:
                counts["hangs"] += 1
                bad = True
            if result["illegal"]:
                counts["illegal"] += 1
                bad = True
            if result["wrong"]:
                counts["wrong"] += 1
                bad = True
            if bad:
                os.makedirs(args.keep, exist_ok=True)
                name = os.path.join(args.keep, "session-%d" % result["seed"])
                with open(name + ".in", "w", encoding="latin-1") as f:
                    f.write("".join(line + "\n" for line in result["sent"]))
                with open(name + ".txt", "w", encoding="latin-1") as f:
                    f.write("kind %s, exit %s, %s\n%s" % (result["kind"], result["code"],
                                                          result["hang"] or result["illegal"] or result["wrong"] or "",
                                                          result["stderr"]))
                print("failure: seed %d (%s): exit %s %s%s" % (
                    result["seed"], result["kind"], result["code"],
                    result["hang"] or result["illegal"] or result["wrong"] or "",
                    " sanitizer" if result["sanitizer"] else ""), flush=True)
            if counts["sessions"] % 250 == 0:
                print("%d sessions, %.0f s" % (counts["sessions"], time.monotonic() - started), flush=True)
    print("sessions %d (%s), crashes %d, sanitizer reports %d, hangs %d, illegal %d, wrong %d, %.0f s" % (
        counts["sessions"], ", ".join("%s %d" % kv for kv in sorted(kinds.items())), counts["crashes"],
        counts["sanitizer reports"], counts["hangs"], counts["illegal"], counts["wrong"], time.monotonic() - started))
    bad = ("crashes", "sanitizer reports", "hangs", "illegal", "wrong")
    return 1 if any(counts[k] for k in bad) else 0


if __name__ == "__main__":
    sys.exit(main())
