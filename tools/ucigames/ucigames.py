#!/usr/bin/env python3
"""Games of brenvik as a UCI engine under cutechess-cli, against Debian's engines.

Not a CI test; a robustness run. Three matches: standard chess against fairymax and sjeng, and
Chess960 against stockfish at a low Skill Level. The report counts the results and every game
that ended by an illegal move, a time forfeit, a disconnect or a stall: brenvik's must be none;
the opponents' are listed apart.

    tools/ucigames/ucigames.py --engine build/brenvik --games 36 --concurrency 6

cutechess-cli is found as tools/cutechess.py finds it (--cutechess first). Opponents that are
not installed are left out. Exit status 0 when no game ended badly for brenvik and at least one game was played.
"""
import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import cutechess  # noqa: E402
from cutechess import find_cutechess, program  # noqa: E402

# Terminations that mean a protocol or timing fault, whoever it hit.
BAD = re.compile(r"illegal move|loses on time|disconnects|stalls|connection|crash|unknown", re.I)
FINISHED = re.compile(r"^Finished game (\d+) \((.+) vs (.+)\): (\S+) \{(.*)\}$")

# Standard openings: the start position and a few quiet ones, each played with both colours.
OPENINGS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkb1r/pppppppp/5n2/8/2P5/8/PP1PPPPP/RNBQKBNR w KQkq - 1 2",
    "rnbqkbnr/pppppp1p/6p1/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pp1ppppp/2p5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/pppppppp/8/8/5P2/8/PPPPP1PP/RNBQKBNR b KQkq - 0 1",
]


def matches(tc):
    table = []
    if program("fairymax"):
        table.append(("fairymax", cutechess.engine("fairymax", program("fairymax"), "xboard"), []))
    if program("sjeng"):
        table.append(("sjeng", cutechess.engine("sjeng", program("sjeng"), "xboard"), []))
    if program("stockfish"):
        table.append(("stockfish960", cutechess.engine("stockfish", program("stockfish"), "uci",
                                                       options={"Skill Level": 0, "Hash": 16}),
                      ["-variant", "fischerandom"]))
    return table


def play(cutechess_cli, engine, name, opponent, extra, games, concurrency, tc, workdir, ponder=False):
    pgn = os.path.join(workdir, name + ".pgn")
    ours = cutechess.engine("brenvik", os.path.abspath(engine), "uci", os.path.dirname(os.path.abspath(engine)),
                            options={"Hash": 16})
    openings = None
    if "-variant" not in extra:
        epd = os.path.join(workdir, "openings.epd")
        with open(epd, "w") as f:
            f.write("".join(" ".join(fen.split()[:4]) + "\n" for fen in OPENINGS))
        openings = (epd, "epd", "sequential")
    line = cutechess.command(cutechess_cli, [ours, opponent], ["tc=" + tc] + (["ponder"] if ponder else []), games,
                             pgn, openings, extra + ["-repeat", "-recover", "-concurrency", str(concurrency)])
    out, _ = cutechess.run(line)
    results = []
    for line in out.splitlines():
        m = FINISHED.match(line.strip())
        if m:
            results.append((m.group(2), m.group(3), m.group(4), m.group(5)))
    return results, out


def summary(name, results):
    score = {"win": 0, "draw": 0, "loss": 0}
    bad = []
    theirs = []
    for white, black, result, reason in results:
        if result == "1/2-1/2":
            score["draw"] += 1
        elif (result == "1-0") == (white == "brenvik"):
            score["win"] += 1
        elif result in ("1-0", "0-1"):
            score["loss"] += 1
        if BAD.search(reason) or result == "*":
            # The verdict names the side it hit; one that names neither counts against brenvik.
            words = reason.split()
            hit = {"White": white, "Black": black}.get(words[0] if words else "", "brenvik")
            (bad if hit == "brenvik" else theirs).append("%s vs %s: %s {%s}" % (white, black, result, reason))
    print("%-13s games %3d  brenvik +%d =%d -%d  bad verdicts %d (the opponent's: %d)" %
          (name, len(results), score["win"], score["draw"], score["loss"], len(bad), len(theirs)))
    for b in bad:
        print("    brenvik: " + b)
    for b in theirs:
        print("    opponent: " + b)
    return len(bad)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/brenvik")
    ap.add_argument("--cutechess")
    ap.add_argument("--games", type=int, default=36, help="games per match")
    ap.add_argument("--concurrency", type=int, default=6)
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--only", help="play only the match of this name")
    ap.add_argument("--ponder", action="store_true", help="both engines ponder")
    args = ap.parse_args()

    cutechess_cli = find_cutechess(args.cutechess)
    if not cutechess_cli:
        print("ucigames: no cutechess-cli", file=sys.stderr)
        return 2
    total = bad = 0
    with tempfile.TemporaryDirectory() as workdir:
        for name, opponent, extra in matches(args.tc):
            if args.only and name != args.only:
                continue
            results, out = play(cutechess_cli, args.engine, name, opponent, extra, args.games, args.concurrency,
                                args.tc, workdir, args.ponder)
            if not results:
                print(out[-2000:])
            total += len(results)
            bad += summary(name, results)
    print("total games %d, bad verdicts %d" % (total, bad))
    return 0 if total and not bad else 1


if __name__ == "__main__":
    sys.exit(main())
