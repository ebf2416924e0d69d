#!/usr/bin/env python3
"""Time to depth and nodes per second of brenvik's parallel search, by thread count.

    tools/threadbench/threadbench.py --engine build/brenvik [--threads 1 2 4 8] [--extra 2]
        [--hash 64] [--cores 0-12] [--runs 1] [--movetime MS]

Searches the 26 positions of "bench" and "test" (frontend/bench_positions.h: the bench position
to depth 12 + extra, the test positions to 8 + extra) over UCI with each thread count, the table
emptied (ucinewgame) before each. Per position it takes the time from "go" to "bestmove" and the
nodes of the last info line. Prints per thread count the total time and nodes, the nodes per
second, and the median over the positions of time(1 thread) / time(N threads), the speed-up to
the same depth. With --runs R every search is made R times and the median time kept. Not a CI
test: a measurement, best made on idle cores.

--movetime MS searches each position for MS milliseconds instead (nodes per second by thread
count; the speed-ups then mean nothing). An engine built with -DBRENVIK_SEARCH_STATS=ON writes its
counts at exit; they are summed per thread count: the helpers' table hits deep enough for a score
that another thread stored (the work they repeat), the stores refused or written over another
thread's entry, and the helpers' nodes by their iteration against the main thread's.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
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
        path = os.path.abspath(path)
        cmd = [path] if not cores else ["taskset", "-c", cores, path]
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors, text=True,
                                  bufsize=1, cwd=os.path.dirname(os.path.abspath(path)))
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

    def search(self, fen, depth, movetime=0):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.wait("readyok")
        start = time.monotonic()
        self.send("go movetime %d" % movetime if movetime else "go depth %d" % depth)
        lines = self.wait("bestmove")
        took = time.monotonic() - start
        nodes = 0
        for line in lines:
            m = re.search(r"\bnodes (\d+)", line)
            if m:
                nodes = int(m.group(1))
        return took, nodes

    def close(self):
        """Ends the engine; answers the counts of a measurement build per thread (else empty)."""
        self.send("quit")
        self.p.wait(timeout=30)
        self.errors.seek(0)
        stats = {}
        for line in self.errors:
            words = line.split()
            if words[:2] != ["stats", "thread"]:
                continue
            row = {}
            for i in range(3, len(words) - 1):
                if not words[i].lstrip("-").isdigit() and words[i + 1].lstrip("-").isdigit():
                    row[words[i]] = int(words[i + 1])
            row["by_depth"] = [int(w) for w in words[words.index("by_depth") + 1:]]
            stats[int(words[2])] = row
        return stats


def print_stats(n, stats):
    """The counts of one thread count: the main thread's, then the helpers' summed."""
    helpers = [row for i, row in stats.items() if i > 0]
    main = stats.get(0)
    if main:
        print("    main     nodes %11d  deep hits from helpers %5.1f %% of its nodes  stores refused %4.1f %%  "
              "over another thread's %4.1f %%" % (main["nodes"], 100 * main["deep_other"] / main["nodes"],
                                                  100 * main["refused"] / max(1, main["stores"]),
                                                  100 * main["over_thread"] / max(1, main["stores"])))
    if not helpers:
        return
    total = {k: sum(r[k] for r in helpers) for k in helpers[0] if k != "by_depth"}
    depth = [sum(r["by_depth"][j] for r in helpers) for j in range(7)]
    nodes = max(1, total["nodes"])
    print("    helpers  nodes %11d  deep hits from main %5.1f %%, from other helpers %5.1f %%, own %5.1f %% of "
          "their nodes  stores refused %4.1f %%  over another thread's %4.1f %%"
          % (total["nodes"], 100 * total["deep_main"] / nodes, 100 * total["deep_other"] / nodes,
             100 * total["deep_self"] / nodes, 100 * total["refused"] / max(1, total["stores"]),
             100 * total["over_thread"] / max(1, total["stores"])))
    spread = max(1, sum(depth))
    print("    helpers' nodes by iteration against main's (-3 .. +3): " +
          " ".join("%+d:%4.1f%%" % (j - 3, 100 * depth[j] / spread) for j in range(7)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--threads", type=int, nargs="+", default=[1, 2, 4, 8])
    ap.add_argument("--extra", type=int, default=2, help="plies beyond the bench depths")
    ap.add_argument("--hash", type=int, default=64)
    ap.add_argument("--cores", default=None, help="taskset core list for the engine, e.g. 0-12")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--movetime", type=int, default=0, help="ms per position instead of the depths")
    ap.add_argument("--json", help="also write the times and nodes per thread count and position here")
    args = ap.parse_args()

    todo = positions()
    times, counts = {}, {}
    for n in args.threads:
        engine = Engine(args.engine, n, args.hash, args.cores)
        times[n], counts[n] = [], []
        for fen, depth in todo:
            runs = [engine.search(fen, depth + args.extra, args.movetime) for _ in range(args.runs)]
            took = statistics.median(t for t, _ in runs)
            times[n].append(took)
            counts[n].append(statistics.median(c for _, c in runs))
        stats = engine.close()
        total, nodes = sum(times[n]), sum(counts[n])
        print("threads %3d  time %8.2f s  nodes %12d  nps %10d  per thread %9d" % (n, total, nodes, nodes / total,
                                                                             nodes / total / n), flush=True)
        if stats:
            print_stats(n, stats)
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"times": times, "nodes": counts}, out)
    first = args.threads[0]
    print("time to depth against %d thread(s), median over the 26 positions (and total time ratio):" % first)
    for n in args.threads:
        ratios = [a / b for a, b in zip(times[first], times[n]) if b > 0]
        print("threads %3d  speed-up median %.2f  total %.2f" % (n, statistics.median(ratios),
                                                                  sum(times[first]) / sum(times[n])))


if __name__ == "__main__":
    main()
