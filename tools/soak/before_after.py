#!/usr/bin/env python3
"""Two builds of brenvik against the same opponent from the same balanced openings, side by side.

Each job plays one opening with both colours; the jobs alternate between the builds, so a run
stopped at its deadline has both builds on the same openings. Not a CI test.

    tools/soak/before_after.py --before OLD/brenvik --after NEW/brenvik --games 200 \\
        --control tc=10+0.1 --opponent phalanx --parallel 2 --deadline 05:00 --keep /tmp/ba
"""
import argparse
import os
import random
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import cutechess  # noqa: E402


def opening_files(root, count, seed):
    """One file per job holding one opening, the same list for both builds."""
    text = open(cutechess.OPENINGS, encoding="latin-1").read()
    openings = [o for o in text.split("\n\n[Event") if o.strip()]
    openings = [o if o.startswith("[Event") else "[Event" + o for o in openings]
    rng = random.Random(seed)
    files = []
    for i in range(count):
        path = os.path.join(root, "opening-%03d.pgn" % i)
        with open(path, "w") as f:
            f.write(openings[i % len(openings)] if i < len(openings) else rng.choice(openings))
            f.write("\n")
        files.append(path)
    return files


def score(games):
    points = sum(1.0 if (g["Result"] == "1-0") == cutechess.ours_white(g) else 0.0
                 for g in games if g.get("Result") in ("1-0", "0-1"))
    points += 0.5 * sum(1 for g in games if g.get("Result") == "1/2-1/2")
    return points


def report(root):
    for build in ("before", "after"):
        games = []
        for folder in sorted(os.listdir(root)):
            path = os.path.join(root, folder, "games.pgn")
            if folder.startswith(build) and os.path.exists(path):
                games += cutechess.parse_pgn(open(path, encoding="latin-1").read())
        faults = sum(1 for g in games if cutechess.classify(g) and cutechess.lost_by_us(g))
        wins = sum(1 for g in games if g.get("Result") in ("1-0", "0-1") and not cutechess.lost_by_us(g))
        losses = sum(1 for g in games if cutechess.lost_by_us(g))
        draws = sum(1 for g in games if g.get("Result") == "1/2-1/2")
        n = len(games)
        print("%-6s games %3d  +%d =%d -%d  score %.1f/%d (%.1f %%)  lost by time/illegal/crash: %d" % (
            build, n, wins, draws, losses, score(games), n, 100.0 * score(games) / n if n else 0.0, faults))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--games", type=int, default=200, help="games per build")
    ap.add_argument("--control", default="tc=10+0.1")
    ap.add_argument("--opponent", default="phalanx")
    ap.add_argument("--parallel", type=int, default=2)
    ap.add_argument("--deadline", help="start no job after this UTC time, HH:MM")
    ap.add_argument("--keep")
    ap.add_argument("--report", help="only count the games in this folder")
    args = ap.parse_args()
    if args.report:
        report(args.report)
        return
    tool = cutechess.find_cutechess()
    opponent = cutechess.opponents().get(args.opponent)
    if not tool or not opponent:
        sys.exit("needs cutechess-cli and %s" % args.opponent)
    root = args.keep or tempfile.mkdtemp(prefix="brenvik-before-after-")
    os.makedirs(root, exist_ok=True)
    openings = opening_files(root, (args.games + 1) // 2, 1)
    jobs = []
    for i, opening in enumerate(openings):
        jobs.append(("before", os.path.abspath(args.before), opening, i))
        jobs.append(("after", os.path.abspath(args.after), opening, i))
    deadline = None
    if args.deadline:
        hours, minutes = (int(x) for x in args.deadline.split(":"))
        now = time.gmtime()
        deadline = time.monotonic() + max(0, (hours * 60 + minutes) * 60 - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec))
    lock = threading.Lock()
    start = time.monotonic()

    def worker():
        while True:
            with lock:
                if not jobs or (deadline and time.monotonic() > deadline):
                    return
                build, engine, opening, i = jobs.pop(0)
            folder = os.path.join(root, "%s-%03d" % (build, i))
            cutechess.run_match(tool, engine, opponent, args.opponent, folder, 2, args.control, openings=opening)
            with lock:
                print("%s opening %d done after %.0f s" % (build, i, time.monotonic() - start), flush=True)

    threads = [threading.Thread(target=worker) for _ in range(args.parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("\n%s vs %s at %s, files in %s" % (args.before, args.after, args.control, root))
    report(root)


if __name__ == "__main__":
    main()
