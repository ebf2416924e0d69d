#!/usr/bin/env python3
"""Real cutechess-cli games against Debian's fairymax under three time controls, checked from the
PGN's move comments ("{score/depth seconds}"):

- tc=10+0.1: brenvik's mean time per move is at least 0.190 s and it never loses on time;
- st=1: its moves take 0.7 to 1.1 s, but for forced replies and searches that reached the
  deepest iteration (a mate seen);
- depth=5: no move is searched deeper than 5 plies, and every move but a forced reply exactly 5.

Forced replies are known from the engine's own "# limits ... legal N" comment line in
cutechess's debug log. Not a CI test as a whole (a few minutes); tests/e2e/test_cutechess.py runs
it short.

    tools/timecontrol_games.py --engine build/brenvik --games 4
"""
import argparse
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cutechess  # noqa: E402

DEEPEST = 99
LEGAL = re.compile(r"<brenvik\(\d+\): # limits .* legal (\d+)$")


def legal_counts(log):
    return [int(m.group(1)) for m in (LEGAL.search(line) for line in log.splitlines()) if m]


def our_moves_with_legal(games, legal):
    """(depth, seconds, legal moves) of brenvik's moves in order; legal is None when unknown."""
    moves = []
    for g in games:
        white = cutechess.ours_white(g)
        moves += [(d, t) for w, d, t in g["moves"] if w == white]
    out = []
    for i, (d, t) in enumerate(moves):
        out.append((d, t, legal[i] if i < len(legal) else None))
    return [m for m in out if m[1] is not None]


def check(tool, engine, root, games, maxmoves=0):
    """Plays the three controls; answers (report lines, failures)."""
    lines = []
    failures = []
    limit_moves = ["-maxmoves", str(maxmoves)] if maxmoves else []

    def run(name, limit):
        folder = os.path.join(root, name)
        opponent = cutechess.opponents()["fairymax"]
        pgn, log = cutechess.run_match(tool, engine, opponent, "fairymax", folder, games, limit, debug=True,
                                       extra=limit_moves)
        return cutechess.parse_pgn(pgn), legal_counts(log)

    # 10 s + 0.1 s a move.
    played, legal = run("tc", "tc=10+0.1")
    moves = our_moves_with_legal(played, legal)
    times = [t for _, t, _ in moves]
    mean = sum(times) / len(times) if times else 0.0
    lost_on_time = sum(1 for g in played if cutechess.classify(g) == "time" and cutechess.lost_by_us(g))
    lines.append("tc=10+0.1: %d games, %d moves, mean %.3f s a move, %d lost on time" % (
        len(played), len(moves), mean, lost_on_time))
    if len(played) < games or mean < 0.190 or lost_on_time:
        failures.append("tc=10+0.1")

    # 1 s a move.
    played, legal = run("st", "st=1")
    moves = our_moves_with_legal(played, legal)
    excused = [m for m in moves if m[2] == 1 or m[0] == DEEPEST]
    timed = [t for d, t, n in moves if not (n == 1 or d == DEEPEST)]
    outside = [t for t in timed if not 0.7 <= t <= 1.1]
    lines.append("st=1: %d games, %d moves, %d in 0.7-1.1 s (%.3f-%.3f s), %d outside, %d forced or at the deepest "
                 "iteration (%s)" % (len(played), len(moves), len(timed) - len(outside), min(timed or [0]),
                                      max(timed or [0]), len(outside), len(excused),
                                      ", ".join("%.3f s" % m[1] for m in excused)))
    if len(played) < games or outside or not timed:
        failures.append("st=1")

    # 5 plies a move.
    played, legal = run("depth", "depth=5 tc=inf")
    moves = our_moves_with_legal(played, legal)
    depths = [d for d, _, _ in moves if d is not None]
    deeper = [d for d in depths if d > 5]
    short = [(d, n) for d, _, n in moves if d != 5]
    unforced_short = [(d, n) for d, n in short if n != 1]
    lines.append("depth=5: %d games, %d moves, deepest %d, %d not at 5 (all forced: %s)" % (
        len(played), len(moves), max(depths or [0]), len(short), "yes" if not unforced_short else unforced_short))
    if len(played) < games or deeper or unforced_short or not depths:
        failures.append("depth=5")
    return lines, failures


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default=os.path.join(HERE, "..", "build", "brenvik"))
    ap.add_argument("--games", type=int, default=4, help="games per control")
    ap.add_argument("--maxmoves", type=int, default=0, help="adjudicate a draw after this many moves (0: never)")
    ap.add_argument("--keep", help="folder for the PGN files and logs")
    args = ap.parse_args()
    tool = cutechess.find_cutechess()
    if not tool or "fairymax" not in cutechess.opponents():
        sys.exit("needs cutechess-cli and fairymax")
    root = args.keep or tempfile.mkdtemp(prefix="brenvik-tc-games-")
    lines, failures = check(tool, os.path.abspath(args.engine), root, args.games, args.maxmoves)
    for line in lines:
        print(line)
    print("files in %s" % root)
    if failures:
        print("FAILED: %s" % ", ".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
