#!/usr/bin/env python3
"""How long after its hard limit a fixed-time search answers: the margin a fixed move time needs.

    tools/movetime/overshoot.py --engine build/brenvik [--searches 40] [--movetime 1000]

Sends "go movetime T" in the opening, middlegame and endgame positions in turn and measures, from
the moment the line is written to the moment "bestmove" is read, how much more than T - margin
(the limit the engine sets itself, margin FIXED_TIME_MARGIN_MS) each answer took: the poll
interval's share and the process and pipe latency together. Prints the median, the 90th
percentile and the largest, in milliseconds, and the largest total against T.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

POSITIONS = [
    "startpos",
    "fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "fen 8/5pk1/6p1/8/3R4/6P1/5PKP/3r4 w - - 0 40",
    "fen 8/8/4k3/8/2K5/8/3P4/8 w - - 0 60",
]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--searches", type=int, default=40)
    ap.add_argument("--movetime", type=int, default=1000)
    ap.add_argument("--margin", type=int, default=50, help="the engine's FIXED_TIME_MARGIN_MS")
    args = ap.parse_args()
    engine = os.path.abspath(args.engine)
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                            cwd=os.path.dirname(engine))

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def read_until(prefix):
        for line in proc.stdout:
            if line.startswith(prefix):
                return line
        sys.exit("overshoot: the engine ended")

    send("uci")
    read_until("uciok")
    send("isready")
    read_until("readyok")
    over, total = [], []
    for i in range(args.searches):
        send("position " + POSITIONS[i % len(POSITIONS)])
        send("isready")
        read_until("readyok")
        sent = time.monotonic()
        send("go movetime %d" % args.movetime)
        read_until("bestmove")
        took = (time.monotonic() - sent) * 1000
        total.append(took)
        over.append(took - (args.movetime - args.margin))
    send("quit")
    proc.wait()
    over.sort()
    print("searches %d, movetime %d ms, margin %d ms" % (args.searches, args.movetime, args.margin))
    print("past the engine's limit: median %.1f ms, 90%% %.1f ms, largest %.1f ms" %
          (statistics.median(over), over[int(0.9 * (len(over) - 1))], over[-1]))
    print("answer after go: median %.1f ms, largest %.1f ms" % (statistics.median(total), max(total)))


if __name__ == "__main__":
    main()
