#!/usr/bin/env python3
"""How long the engine keeps a GUI waiting with large tables, from one run with one size.

Measures, with "hash MB" and "ecache MB" in the ini file:
  start   from starting the program to "feature done=1" ("xboard" and "protover 2" sent at once);
  new     from "new" (after a game's search has filled the tables) to the answer of the "ping"
          that follows it;
and prints them in seconds. Not a CI test: a measurement for the notes.

    tools/tables/start_and_new.py --engine build/brenvik --mb 4095 --think 5
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def wait_for(proc, prefix, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        line = proc.stdout.readline()
        if not line:
            sys.exit("engine output ended before %r" % prefix)
        text = line.decode("latin-1").rstrip("\r\n")
        if prefix in text:
            return text
    sys.exit("no %r within %s s" % (prefix, timeout))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/brenvik")
    ap.add_argument("--mb", type=int, default=4095, help="size of both tables in megabytes")
    ap.add_argument("--think", type=int, default=5, help="seconds of the search before 'new'")
    ap.add_argument("--games", type=int, default=2, help="searches, each followed by a timed 'new'")
    args = ap.parse_args()
    engine = os.path.abspath(args.engine)
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "brenvik.ini"), "w") as f:
            f.write("ownbook off\nhash %d\necache %d\n" % (args.mb, args.mb))
        t0 = time.monotonic()
        proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=tmp)

        def send(text):
            proc.stdin.write((text + "\n").encode())
            proc.stdin.flush()

        send("xboard")
        send("protover 2")
        out = wait_for(proc, "feature done=1", 600)
        start = time.monotonic() - t0
        if "Out of memory" in out:
            print("start: out of memory")
            return
        print("start %.3f s (hash %d MB, ecache %d MB)" % (start, args.mb, args.mb))
        for game in range(args.games):
            send("new")
            send("st %d" % args.think)
            send("go")
            wait_for(proc, "move ", args.think * 10 + 60)
            t1 = time.monotonic()
            send("new")
            send("ping %d" % game)
            wait_for(proc, "pong %d" % game, 600)
            print("new after a %d s search: %.3f s" % (args.think, time.monotonic() - t1))
        send("quit")
        proc.wait(timeout=60)


if __name__ == "__main__":
    main()
