#!/usr/bin/env python3
"""Time to depth and nodes per second of brenvik's parallel search, by thread count.

    tools/threadbench/threadbench.py --engine build/brenvik [--threads 1 2 4 8] [--extra 2]
        [--hash 64] [--cores 0-12] [--runs 1]

Searches the 26 positions of "bench" and "test" (frontend/bench_positions.h: the bench position
to depth 12 + extra, the test positions to 8 + extra) over UCI with each thread count, the table
emptied (ucinewgame) before each. Per position it takes the time from "go" to "bestmove" and the
nodes of the last info line. Prints per thread count the total time and nodes, the nodes per
second, and the median over the positions of time(1 thread) / time(N threads), the speed-up to
the same depth. With --runs R every search is made R times and the median time kept. Not a CI
test: a measurement, best made on idle cores.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BENCH_DEPTH, TEST_DEPTH = 12, 8


def positions():
    """(FEN, depth) of the bench position and the 25 test positions, from the engine's own list."""
    text = open(os.path.join(ROOT, "frontend", "bench_positions.h")).read()
    compact = re.findall(r'"([1-8pnbrqkPNBRQK/]+[wb](?:[KQkqA-Ha-h]+|-)(?:-|[a-h][36]))"', text)
    out = []
    for i, c in enumerate(compact):
        m = re.match(r"^([1-8pnbrqkPNBRQK/]+)([wb])([KQkqA-Ha-h]+|-)(-|[a-h][36])$", c)
        board, side, castle, ep = m.groups()
        out.append(("%s %s %s %s 0 1" % (board, side, castle, ep), BENCH_DEPTH if i == 0 else TEST_DEPTH))
    if len(out) != 26:
        sys.exit("threadbench: expected 26 positions in bench_positions.h, found %d" % len(out))
    return out


class Engine:
    def __init__(self, path, threads, hash_mb, cores):
        cmd = [path] if not cores else ["taskset", "-c", cores, path]
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                                  cwd=os.path.dirname(os.path.abspath(path)))
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value %d" % threads)
        self.send("setoption name Hash value %d" % hash_mb)
        self.send("setoption name OwnBook value false")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, word):
        seen = []
        for line in self.p.stdout:
            line = line.strip()
            seen.append(line)
            if line.split()[:1] == [word]:
                return seen
        sys.exit("threadbench: the engine ended before %r" % word)

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.wait("readyok")
        start = time.monotonic()
        self.send("go depth %d" % depth)
        lines = self.wait("bestmove")
        took = time.monotonic() - start
        nodes = 0
        for line in lines:
            m = re.search(r"\bnodes (\d+)", line)
            if m:
                nodes = int(m.group(1))
        return took, nodes

    def close(self):
        self.send("quit")
        self.p.wait(timeout=30)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--threads", type=int, nargs="+", default=[1, 2, 4, 8])
    ap.add_argument("--extra", type=int, default=2, help="plies beyond the bench depths")
    ap.add_argument("--hash", type=int, default=64)
    ap.add_argument("--cores", default=None, help="taskset core list for the engine, e.g. 0-12")
    ap.add_argument("--runs", type=int, default=1)
    args = ap.parse_args()

    todo = positions()
    times, counts = {}, {}
    for n in args.threads:
        engine = Engine(args.engine, n, args.hash, args.cores)
        times[n], counts[n] = [], []
        for fen, depth in todo:
            runs = [engine.search(fen, depth + args.extra) for _ in range(args.runs)]
            took = statistics.median(t for t, _ in runs)
            times[n].append(took)
            counts[n].append(statistics.median(c for _, c in runs))
        engine.close()
        total, nodes = sum(times[n]), sum(counts[n])
        print("threads %3d  time %8.2f s  nodes %12d  nps %10d" % (n, total, nodes, nodes / total), flush=True)
    first = args.threads[0]
    print("time to depth against %d thread(s), median over the 26 positions (and total time ratio):" % first)
    for n in args.threads:
        ratios = [a / b for a, b in zip(times[first], times[n]) if b > 0]
        print("threads %3d  speed-up median %.2f  total %.2f" % (n, statistics.median(ratios),
                                                                  sum(times[first]) / sum(times[n])))


if __name__ == "__main__":
    main()
