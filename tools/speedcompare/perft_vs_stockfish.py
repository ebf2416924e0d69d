#!/usr/bin/env python3
"""Times the console "perft 6" of brenvik and Debian's stockfish "go perft 6" in the same run.

    tools/speedcompare/perft_vs_stockfish.py [--brenvik build/brenvik] [--rounds 3] [--core C]

Both start from the initial position, pinned to the same core, one after the other in each round.
The time is taken from sending the command to its last line (the engines are started and ready
before), and the best round of each counts. Prints both times and the ratio brenvik / stockfish.
stockfish is the Debian package of that name: apt-get install stockfish.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NODES = "119060324"


def fail(message):
    print(f"perft_vs_stockfish: {message}", file=sys.stderr)
    sys.exit(1)


def start(cmd, cwd=None):
    return subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def read_until(proc, test, what):
    while True:
        line = proc.stdout.readline()
        if not line:
            fail(f"{what} ended before its answer")
        if test(line):
            return line


def time_brenvik(binary, pin):
    proc = start(pin + [binary], cwd=os.path.dirname(binary))
    proc.stdin.write("help\n")  # answered once the console is up
    read_until(proc, lambda l: "perft" in l, "brenvik")
    time.sleep(0.2)
    began = time.perf_counter()
    proc.stdin.write("perft 6\n")
    line = read_until(proc, lambda l: l.startswith("6:"), "brenvik")
    took = time.perf_counter() - began
    proc.stdin.write("quit\n")
    proc.communicate(timeout=30)
    if line.split()[-1] != NODES:
        fail(f"brenvik counted {line.split()[-1]} leaves, not {NODES}")
    return took


def time_stockfish(binary, pin):
    proc = start(pin + [binary])
    proc.stdin.write("uci\nisready\n")
    read_until(proc, lambda l: l.strip() == "readyok", "stockfish")
    proc.stdin.write("position startpos\nisready\n")
    read_until(proc, lambda l: l.strip() == "readyok", "stockfish")
    began = time.perf_counter()
    proc.stdin.write("go perft 6\n")
    line = read_until(proc, lambda l: l.startswith("Nodes searched"), "stockfish")
    took = time.perf_counter() - began
    proc.stdin.write("quit\n")
    proc.communicate(timeout=30)
    if line.split()[-1] != NODES:
        fail(f"stockfish counted {line.split()[-1]} leaves, not {NODES}")
    return took


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--brenvik", default=os.path.join(ROOT, "build", "brenvik"))
    ap.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--core", type=int, default=None, help="core to pin both to (default: the last one)")
    ap.add_argument("--no-pin", action="store_true")
    args = ap.parse_args()

    if not os.path.exists(args.stockfish):
        fail("stockfish is missing: apt-get install stockfish (Debian puts it in /usr/games)")
    brenvik = os.path.abspath(args.brenvik)
    if not os.path.exists(brenvik):
        fail(f"{brenvik} is missing: build it first (bash scripts/run.sh, or scripts/build-release.sh build)")
    pin = [] if args.no_pin else ["taskset", "-c", str(args.core if args.core is not None else os.cpu_count() - 1)]

    times = {"brenvik": [], "stockfish": []}
    for r in range(args.rounds):
        times["brenvik"].append(time_brenvik(brenvik, pin))
        times["stockfish"].append(time_stockfish(args.stockfish, pin))
        print(f"round {r + 1}: brenvik perft 6 {times['brenvik'][-1]:.3f} s, "
              f"stockfish go perft 6 {times['stockfish'][-1]:.3f} s", flush=True)
    b, s = min(times["brenvik"]), min(times["stockfish"])
    print(f"best: brenvik {b:.3f} s, stockfish {s:.3f} s, ratio brenvik/stockfish {b / s:.2f}")


if __name__ == "__main__":
    main()
