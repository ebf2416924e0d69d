#!/usr/bin/env python3
"""How long "isready" waits during the first second of a search, with a fresh, large table.

Each try starts the engine anew (so the table's pages are all fresh and come in as the search
first writes them, the slowest start there is), sets the hash size, starts the search ("go
depth 40": the engine's own search, which polls least often) and,
after a random delay within the first second, sends "isready" and times the "readyok". Prints one
line per try and the largest wait; exits 1 when any wait reaches the limit.

    tools/latency/isready_latency.py --engine build/brenvik --hash 4095 --tries 20
"""
import argparse
import queue
import random
import subprocess
import sys
import threading
import time


def run_try(engine, hash_mb, delay, limit, go):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, bufsize=1)
    lines = queue.Queue()

    def reader():
        for line in proc.stdout:
            lines.put((time.monotonic(), line.strip()))
        lines.put((time.monotonic(), None))

    threading.Thread(target=reader, daemon=True).start()

    def send(text):
        proc.stdin.write(text + "\n")
        proc.stdin.flush()

    def wait(wanted, seconds):
        end = time.monotonic() + seconds
        while True:
            try:
                at, line = lines.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if line == wanted or line.startswith(wanted + " "):
                return at

    try:
        send("uci")
        if wait("uciok", 30) is None:
            return None, "no uciok"
        send("setoption name Hash value %d" % hash_mb)
        send("isready")
        if wait("readyok", 60) is None:
            return None, "no readyok after setoption"
        send("position startpos")
        send(go)
        time.sleep(delay)
        asked = time.monotonic()
        send("isready")
        answered = wait("readyok", max(limit * 10, 10))
        send("stop")
        wait("bestmove", 30)
        send("quit")
        proc.wait(timeout=30)
        if answered is None:
            return None, "no readyok"
        return answered - asked, ""
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/brenvik")
    ap.add_argument("--hash", type=int, default=4095, help="table size in MB")
    ap.add_argument("--tries", type=int, default=20)
    ap.add_argument("--limit", type=float, default=1.0, help="seconds a readyok may take")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--go", default="go depth 40", help="the search command")
    args = ap.parse_args()
    r = random.Random(args.seed)
    worst = 0.0
    late = 0
    for i in range(args.tries):
        delay = r.uniform(0.0, 1.0)
        wait, problem = run_try(args.engine, args.hash, delay, args.limit, args.go)
        if wait is None:
            print("try %d: isready at %.2f s: %s" % (i + 1, delay, problem), flush=True)
            late += 1
            continue
        worst = max(worst, wait)
        if wait >= args.limit:
            late += 1
        print("try %d: isready at %.2f s answered in %.3f s" % (i + 1, delay, wait), flush=True)
    print("tries %d, hash %d MB, largest wait %.3f s, %d at or over %.1f s" % (
        args.tries, args.hash, worst, late, args.limit))
    return 1 if late else 0


if __name__ == "__main__":
    sys.exit(main())
