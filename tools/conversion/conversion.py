#!/usr/bin/env python3
"""Conversion matches: brenvik (White, xboard) against Debian's stockfish (no tablebases) at
10+0.1 from the positions of positions.py, with our bitbase library and without it.

    conversion.py [--games N] [--series won,drawn,...] [--concurrency C] [--baseline DIR] ENGINE EGBB_DIR POSITIONS_DIR OUT_DIR

For each series (won.epd: the share brenvik wins; drawn.epd: the share it holds, a draw or
better) two cutechess-cli runs go side by side, one with the library folder as the engine's
bitbase path and one with an empty folder (or the --baseline folder, such as one without the
fifty-move files), each playing the first N positions once, in order. A series whose name
ends in "won" or is "long" counts wins.
The PGN files go to OUT_DIR; the summary, by endgame, is printed and written to
OUT_DIR/summary.md. --summary-only reads the PGN files already there.

cutechess-cli is found as tools/cutechess.py finds it."""
import argparse
import collections
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import cutechess  # noqa: E402

STOCKFISH = "/usr/games/stockfish"


def labels(epd):
    """FEN (four fields) -> endgame name, from each line's c0 comment."""
    out = {}
    with open(epd) as f:
        for line in f:
            fields = line.split()
            m = re.search(r'c0 "(\w+)', line)
            if len(fields) >= 4 and m:
                out[" ".join(fields[:4])] = m.group(1)
    return out


def run(cutechess_cli, engine, folder, epd, games, concurrency, pgn, work):
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "brenvik.ini"), "w") as f:
        f.write("ownbook off\npath %s\n" % os.path.join(os.path.abspath(folder), ""))
    cmd = cutechess.command(cutechess_cli, [cutechess.engine("brenvik", os.path.abspath(engine), "xboard", work),
                                            cutechess.engine("stockfish", STOCKFISH, "uci",
                                                             options={"Threads": 1, "Hash": 16})],
                            ["tc=10+0.1", "timemargin=200"], 1, pgn, (os.path.abspath(epd), "epd", "sequential"),
                            ["-rounds", str(games), "-noswap", "-concurrency", str(concurrency), "-recover"])
    log = open(pgn + ".log", "w")
    return subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT)


def results(pgn, names):
    """Per endgame: [brenvik wins, draws, losses, forfeits] of the games in the PGN file."""
    table = collections.defaultdict(lambda: [0, 0, 0, 0])
    if not os.path.exists(pgn):
        return table
    fen, result, term = None, None, ""
    with open(pgn) as f:
        text = f.read()
    for game in text.split("[Event ")[1:]:
        fen = re.search(r'\[FEN "([^"]+)"\]', game)
        result = re.search(r'\[Result "([^"]+)"\]', game)
        term = re.search(r'\[Termination "([^"]+)"\]', game)
        if not fen or not result:
            continue
        name = names.get(" ".join(fen.group(1).split()[:4]), "?")
        row = table[name]
        r = result.group(1)
        if term and term.group(1) in ("time forfeit", "abandoned", "stalled connection"):
            row[3] += 1
        if r == "1-0":
            row[0] += 1
        elif r == "1/2-1/2":
            row[1] += 1
        elif r == "0-1":
            row[2] += 1
    return table


def summary(out, series, baseline="without"):
    lines = []
    for name in series:
        names = labels(os.path.join(out, name + ".epd"))
        with_lib = results(os.path.join(out, name + "-library.pgn"), names)
        without = results(os.path.join(out, name + "-none.pgn"), names)
        wins_count = name.endswith("won") or name.endswith("long")
        what = "won" if wins_count else "held (draw or better)"
        lines.append("### %s positions: share brenvik %s\n" % (name, what))
        lines.append("| endgame | with library: games, W/D/L, share | %s: games, W/D/L, share |" % baseline)
        lines.append("|---|---|---|")

        def cell(row):
            games = sum(row[:3])
            good = row[0] if wins_count else row[0] + row[1]
            share = "%.0f %%" % (100.0 * good / games) if games else "-"
            forfeits = ", %d on time" % row[3] if row[3] else ""
            return "%d, %d/%d/%d, %s%s" % (games, row[0], row[1], row[2], share, forfeits)

        total_with, total_without = [0, 0, 0, 0], [0, 0, 0, 0]
        for eg in sorted(set(with_lib) | set(without)):
            lines.append("| %s | %s | %s |" % (eg, cell(with_lib[eg]), cell(without[eg])))
            total_with = [a + b for a, b in zip(total_with, with_lib[eg])]
            total_without = [a + b for a, b in zip(total_without, without[eg])]
        lines.append("| all | %s | %s |\n" % (cell(total_with), cell(total_without)))
    text = "\n".join(lines)
    print(text)
    with open(os.path.join(out, "summary.md"), "w") as f:
        f.write(text + "\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--games", type=int, default=100)
    p.add_argument("--series", default="won,drawn")
    p.add_argument("--concurrency", type=int, default=1)
    p.add_argument("--summary-only", action="store_true")
    p.add_argument("--baseline", default="")
    p.add_argument("engine")
    p.add_argument("egbb")
    p.add_argument("positions")
    p.add_argument("out")
    a = p.parse_args()
    series = a.series.split(",")
    os.makedirs(a.out, exist_ok=True)
    if not a.summary_only:
        cutechess_cli = cutechess.find_cutechess()
        if not cutechess_cli:
            sys.exit("conversion.py: no cutechess-cli")
        empty = a.baseline or os.path.join(os.path.abspath(a.out), "no-bitbases")
        os.makedirs(empty, exist_ok=True)
        for name in series:
            epd = os.path.join(a.positions, name + ".epd")
            if os.path.abspath(epd) != os.path.abspath(os.path.join(a.out, name + ".epd")):
                with open(epd) as src, open(os.path.join(a.out, name + ".epd"), "w") as dst:
                    dst.write(src.read())
            runs = [run(cutechess_cli, a.engine, folder, epd, a.games, a.concurrency, os.path.join(a.out, "%s-%s.pgn" % (name, kind)),
                        os.path.join(os.path.abspath(a.out), "work-%s-%s" % (name, kind)))
                    for kind, folder in (("library", a.egbb), ("none", empty))]
            for r in runs:
                r.wait()
            if any(r.returncode for r in runs):
                print("conversion.py: cutechess-cli failed, see the .log files in %s" % a.out, file=sys.stderr)
    summary(a.out, series, "baseline %s" % a.baseline if a.baseline else "without")


if __name__ == "__main__":
    main()
