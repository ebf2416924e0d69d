#!/usr/bin/env python3
"""Perft of random positions with an en-passant square, brenvik against Debian's stockfish.

The positions come from random games (stockfish lists the legal moves, this script picks them):
after a random number of moves that ends with a double pawn step, the FEN gets the square the
pawn passed over (a valid square, whether or not a capture is possible), or an invalid one: the
same file on the wrong rank, a random square, an occupied square, the square the pawn started
from, the right square with the other side to move, or the square in front of any opponent's
pawn that stands beside a pawn of the side to move (an en-passant capture in looks only). The
console's "perft N fen" of brenvik and stockfish's "go perft N" must give the same count for
every depth up to N.

    tools/fuzz/ep_perft.py --engine build/brenvik --positions 200 --depth 4
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys

FILES = "abcdefgh"


def stockfish_path():
    return shutil.which("stockfish") or ("/usr/games/stockfish" if os.path.exists("/usr/games/stockfish") else None)


class Stockfish:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until(lambda l: l == "uciok")

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def until(self, done):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.strip()
            lines.append(line)
            if done(line):
                return lines

    def perft(self, position, depth):
        self.send("position " + position)
        self.send("go perft %d" % depth)
        lines = self.until(lambda l: l.startswith("Nodes searched"))
        moves = [l.split(":")[0] for l in lines if re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?: \d+", l)]
        return int(lines[-1].split(":")[1]), moves

    def fen(self, position):
        self.send("position " + position)
        self.send("d")
        lines = self.until(lambda l: l.startswith("Checkers"))
        return next(l[5:] for l in lines if l.startswith("Fen: "))

    def close(self):
        self.send("quit")
        self.p.wait(timeout=10)


def board_of(placement):
    rows = []
    for rank in placement.split("/"):
        row = []
        for ch in rank:
            row.extend("." * int(ch) if ch.isdigit() else ch)
        rows.append(row)
    return rows  # rows[0] is rank 8


def at(rows, sq):
    return rows[8 - int(sq[1])][FILES.index(sq[0])]


def random_position(sf, r):
    """A FEN after a random game ending in a double pawn step, with its en-passant field chosen."""
    while True:
        moves = []
        double = None
        for ply in range(r.randrange(2, 60)):
            _, legal = sf.perft("startpos moves " + " ".join(moves), 1)
            if not legal:
                break
            fen_now = sf.fen("startpos moves " + " ".join(moves))
            rows = board_of(fen_now.split()[0])
            doubles = [m for m in legal if at(rows, m[:2]).lower() == "p" and m[0] == m[2]
                       and abs(int(m[1]) - int(m[3])) == 2]
            # Towards the end, prefer a double step so that the game stops on one.
            if doubles and (ply > 6 and r.random() < 0.4):
                m = r.choice(doubles)
                moves.append(m)
                double = m
                break
            moves.append(r.choice(legal))
        if double:
            break
    fen = sf.fen("startpos moves " + " ".join(moves)).split()
    passed = double[0] + str((int(double[1]) + int(double[3])) // 2)
    rows = board_of(fen[0])
    kind = r.choice(["valid", "valid", "wrong rank", "random", "occupied", "start square", "other side",
                     "beside a pawn", "beside a pawn", "beside a pawn"])
    if kind == "beside a pawn":
        # Any pawn of the side to move beside an opponent's pawn, the square in front of that pawn
        # named: it looks like an en-passant capture whatever the ranks, the squares between, or
        # whether that pawn can just have moved.
        mover = "P" if fen[1] == "w" else "p"
        step = 1 if fen[1] == "w" else -1
        squares = []
        for f in range(8):
            for rank in range(1, 9):
                sq = FILES[f] + str(rank)
                if at(rows, sq) != mover:
                    continue
                for g in (f - 1, f + 1):
                    if 0 <= g < 8 and at(rows, FILES[g] + str(rank)) == ("p" if mover == "P" else "P") \
                            and 1 <= rank + step <= 8:
                        squares.append(FILES[g] + str(rank + step))
        if squares:
            fen[3] = r.choice(squares)
            return " ".join(fen), kind
        kind = "random"
    if kind == "valid":
        fen[3] = passed
    elif kind == "wrong rank":
        fen[3] = passed[0] + ("6" if passed[1] == "3" else "3")
    elif kind == "random":
        fen[3] = r.choice(FILES) + r.choice("12345678")
    elif kind == "occupied":
        occupied = [f + str(rank) for f in FILES for rank in range(1, 9) if at(rows, f + str(rank)) != "."]
        fen[3] = r.choice(occupied)
    elif kind == "start square":
        fen[3] = passed[0] + ("2" if passed[1] == "3" else "7")  # where the pawn started
    else:
        fen[1] = "w" if fen[1] == "b" else "b"
        fen[3] = passed
    return " ".join(fen), kind


def brenvik_perft(engine, fens, depth):
    lines = ["perft %d %s" % (depth, fen) for fen in fens] + ["quit"]
    out = subprocess.run([engine], input="".join(l + "\n" for l in lines), capture_output=True, text=True,
                         timeout=3600).stdout
    results = []
    for part in out.split("Performance Test")[1:]:
        counts = [int(m.group(1)) for m in re.finditer(r"^\d+:\t\d+\t(\d+)$", part, re.M)]
        results.append(counts)
    return out, results


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/brenvik")
    ap.add_argument("--positions", type=int, default=200)
    ap.add_argument("--depth", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    path = stockfish_path()
    if not path:
        print("ep_perft: stockfish is not installed (apt-get install stockfish)", file=sys.stderr)
        return 2
    r = random.Random(args.seed)
    sf = Stockfish(path)
    cases = [random_position(sf, r) for _ in range(args.positions)]
    fens = [fen for fen, _ in cases]
    out, results = brenvik_perft(os.path.abspath(args.engine), fens, args.depth)
    if len(results) != len(fens):
        print("ep_perft: brenvik answered %d of %d perft commands" % (len(results), len(fens)))
        print(out[-2000:])
        return 1
    bad = 0
    kinds = {}
    for (fen, kind), counts in zip(cases, results):
        want = [sf.perft("fen " + fen, d)[0] for d in range(1, args.depth + 1)]
        kinds[kind] = kinds.get(kind, 0) + 1
        if counts[1:] != want:
            bad += 1
            print("differs (%s): %s: brenvik %s, stockfish %s" % (kind, fen, counts[1:], want))
    sf.close()
    print("positions %d (%s), depth %d, differing %d" % (
        len(fens), ", ".join("%s %d" % kv for kv in sorted(kinds.items())), args.depth, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
