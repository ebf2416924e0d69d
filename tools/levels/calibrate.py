#!/usr/bin/env python3
"""Calibration of brenvik's levels (UCI_LimitStrength, UCI_Elo) against Debian's stockfish.

Each level plays stockfish set to the same UCI_Elo under cutechess-cli; a pair of levels can play
each other (the monotone check); a sample of games can be judged by stockfish at a fixed depth
for the share of moves that lose more than 300 centipawns (the natural-game check). Results add
up in a JSON file across runs, and the table is written from all of them.

    tools/levels/calibrate.py --engine build/brenvik --levels 1400,1700,2000,2300,top --games 40
    tools/levels/calibrate.py --engine build/brenvik --pair 1700,1400 --games 40
    tools/levels/calibrate.py --engine build/brenvik --judge 1400 --games 6 [--judge-pgn GAMES.pgn]

"top" is the top of brenvik's UCI_Elo range (its full strength). cutechess-cli comes from
--cutechess, $CUTECHESS or the PATH; the judge converts the games with pgn-extract.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SCORE = re.compile(r"^Score of (\S+) vs (\S+): (\d+) - (\d+) - (\d+)")
FINISHED = re.compile(r"^Finished game (\d+) \((\S+) vs (\S+)\): (\S+) \{(.*)\}$")
BAD = re.compile(r"illegal move|loses on time|disconnects|stalls|crash", re.I)

# Balanced openings, each played with both colours.
OPENINGS = [
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5", "1. e4 e5 2. Nf3 Nf6",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6", "1. e4 c5 2. Nf3 Nc6", "1. e4 c5 2. c3",
    "1. e4 e6 2. d4 d5 3. Nc3", "1. e4 c6 2. d4 d5 3. e5", "1. e4 d5 2. exd5 Qxd5",
    "1. e4 d6 2. d4 Nf6 3. Nc3 g6", "1. d4 d5 2. c4 e6 3. Nc3 Nf6", "1. d4 d5 2. c4 c6 3. Nf3 Nf6",
    "1. d4 d5 2. c4 dxc4", "1. d4 Nf6 2. c4 g6 3. Nc3 Bg7", "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4",
    "1. d4 Nf6 2. c4 e6 3. Nf3 b6", "1. d4 Nf6 2. Bf4", "1. d4 f5 2. g3 Nf6",
    "1. c4 e5 2. Nc3 Nf6", "1. c4 c5 2. Nf3 Nc6", "1. Nf3 d5 2. g3 Nf6", "1. Nf3 Nf6 2. c4 b6",
    "1. e4 e5 2. Nc3 Nf6", "1. e4 e5 2. f4 exf4", "1. d4 d5 2. Nf3 Nf6 3. e3",
]


def program(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games")


def find_cutechess(given):
    for candidate in (given, os.environ.get("CUTECHESS"), program("cutechess-cli"),
                      os.path.expanduser("~/.cache/cutechess/cutechess-cli")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("cutechess-cli not found: --cutechess, $CUTECHESS or the PATH")


def elo_range(engine):
    out = subprocess.run([engine], input="uci\nquit\n", capture_output=True, text=True, timeout=30).stdout
    m = re.search(r"option name UCI_Elo type spin default (\d+) min (\d+) max (\d+)", out)
    if not m:
        sys.exit(engine + ": no UCI_Elo option")
    return int(m.group(2)), int(m.group(3))


def level_value(text, top):
    return top if text == "top" else int(text)


def brenvik_args(engine, name, elo, top, extra=()):
    args = ["-engine", "name=" + name, "cmd=" + os.path.abspath(engine), "proto=uci", "option.Hash=16", *extra]
    if elo < top:
        args += ["option.UCI_LimitStrength=true", "option.UCI_Elo=%d" % elo]
    return args


def stockfish_args(stockfish, elo):
    # stockfish's own range is 1350..2850: a level outside it meets the nearest end.
    sf = min(max(elo, 1350), 2850)
    return ["-engine", "name=stockfish%d" % sf, "cmd=" + stockfish, "proto=uci", "option.Hash=16",
            "option.Threads=1", "option.UCI_LimitStrength=true", "option.UCI_Elo=%d" % sf], sf


def match(cutechess, first, second, games, concurrency, tc, workdir, tag):
    pgn = os.path.join(workdir, tag + ".pgn")
    openings = os.path.join(workdir, "openings.pgn")
    with open(openings, "w") as f:
        f.write("".join('[Event "opening"]\n\n%s *\n\n' % line for line in OPENINGS))
    cmd = [cutechess] + first + second + [
        "-each", "tc=" + tc, "-games", str(games), "-repeat", "-recover", "-concurrency", str(concurrency),
        "-openings", "file=" + openings, "format=pgn", "order=random", "-srand", str(int(time.time())),
        "-draw", "movenumber=40", "movecount=8", "score=10",
        "-resign", "movecount=4", "score=1000", "twosided=true",
        "-pgnout", pgn]
    started = time.time()
    out = subprocess.run(cmd, capture_output=True, text=True, errors="replace").stdout
    with open(os.path.join(workdir, tag + ".log"), "w") as f:
        f.write(" ".join(cmd) + "\n" + out)
    # cutechess drops an option the engine does not list as valid: then the match is not the level's.
    refused = [line for line in out.splitlines() if "doesn't have option" in line or "Invalid UCI option" in line]
    if refused:
        sys.exit("cutechess refused options: " + "; ".join(refused))
    wins = losses = draws = 0
    bad = []
    for line in out.splitlines():
        m = SCORE.match(line.strip())
        if m:
            wins, losses, draws = int(m.group(3)), int(m.group(4)), int(m.group(5))
        m = FINISHED.match(line.strip())
        if m and BAD.search(m.group(5)):
            bad.append(line.strip())
    return {"wins": wins, "losses": losses, "draws": draws, "bad": bad, "pgn": pgn,
            "seconds": round(time.time() - started), "command": " ".join(cmd)}


def elo_of(score):
    score = min(max(score, 0.005), 0.995)
    return -400 * math.log10(1 / score - 1)


def summary(r):
    n = r["wins"] + r["losses"] + r["draws"]
    if n == 0:
        return n, 0.0, 0.0, (0.0, 0.0)
    s = (r["wins"] + 0.5 * r["draws"]) / n
    var = (r["wins"] * (1 - s) ** 2 + r["losses"] * s ** 2 + r["draws"] * (0.5 - s) ** 2) / n
    margin = 1.96 * math.sqrt(var / n)
    return n, s, elo_of(s), (elo_of(max(s - margin, 0.0)), elo_of(min(s + margin, 1.0)))


# ---- the natural-game judge ----

class Uci:
    def __init__(self, cmd):
        self.p = subprocess.Popen([cmd], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, word):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("judge ended")
            lines.append(line.strip())
            if line.startswith(word):
                return lines


CAP = 1000  # centipawns: a mate or a bigger score counts as this much


def judged_score(lines):
    score = 0
    for line in lines:
        m = re.search(r" score (cp|mate) (-?\d+)", line)
        if m:
            v = int(m.group(2))
            score = (CAP if v > 0 else -CAP) if m.group(1) == "mate" else max(-CAP, min(CAP, v))
        if line.startswith("bestmove (none)"):
            return None
    return score


def uci_games(pgn):
    out = subprocess.run([program("pgn-extract"), "-Wuci", "--noresults", "-C", "-N", "-V", pgn],
                         capture_output=True, text=True, errors="replace").stdout
    games = []
    white = black = None
    for line in out.splitlines():
        m = re.match(r'\[(White|Black) "(.*)"\]', line)
        if m:
            if m.group(1) == "White":
                white = m.group(2)
            else:
                black = m.group(2)
        elif line and not line.startswith("["):
            moves = [w for w in line.split() if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?$", w)]
            if moves and white and black:
                games.append((white, black, moves))
                white = black = None
    return games


def judge(stockfish, pgn, depth, limit):
    """Per engine name: moves judged and moves losing more than 300 cp."""
    sf = Uci(stockfish)
    sf.send("setoption name Threads value 1")
    sf.send("setoption name Hash value 64")
    counts = {}
    # The opening's moves are nobody's choice: the judge starts after them.
    with open(pgn, errors="replace") as f:
        book = [game.count("{book}") for game in f.read().split("[Event ")[1:]]
    for n, (white, black, moves) in enumerate(uci_games(pgn)[:limit]):
        sf.send("ucinewgame")
        before = None
        for i in range(book[n] if n < len(book) else 0, len(moves) + 1):
            sf.send("position startpos moves " + " ".join(moves[:i]))
            sf.send("go depth %d" % depth)
            now = judged_score(sf.wait("bestmove"))
            if i > 0 and before is not None:
                mover = white if i % 2 == 1 else black
                after = -CAP if now is None else now  # none: mated or stalemated; a loss bound is fine
                loss = before + after
                seen, big = counts.get(mover, (0, 0))
                counts[mover] = (seen + 1, big + (1 if loss > 300 else 0))
            before = now
            if now is None:
                break
    sf.send("quit")
    return counts


# ---- the table ----

def load(path):
    if os.path.exists(path):
        with open(path) as f:
            return json.load(f)
    return []


def write_table(results, path):
    rows = {}
    for r in results:
        if r["kind"] == "judge":
            continue
        key = (r["kind"], r["level"], r["opponent"])
        acc = rows.setdefault(key, {"wins": 0, "losses": 0, "draws": 0, "bad": 0, "tc": set()})
        for k in ("wins", "losses", "draws"):
            acc[k] += r[k]
        acc["bad"] += len(r["bad"])
        acc["tc"].add(r["tc"])
    lines = ["| brenvik | opponent | games | +  -  = | score | Elo diff (95 %) | forfeits, illegal | tc |",
             "|---|---|---|---|---|---|---|---|"]
    for (kind, level, opponent), acc in sorted(rows.items(), key=lambda kv: (kv[0][0], kv[0][1])):
        n, s, e, m = summary(acc)
        lines.append("| %s | %s | %d | %d %d %d | %.1f %% | %+.0f (%+.0f, %+.0f) | %d | %s |" % (
            level, opponent, n, acc["wins"], acc["losses"], acc["draws"], 100 * s, e, m[0], m[1], acc["bad"],
            ", ".join(sorted(acc["tc"]))))
    judged = [r for r in results if r["kind"] == "judge"]
    if judged:
        lines += ["", "| game sample | engine | moves judged | losing > 300 cp |", "|---|---|---|---|"]
        for r in judged:
            for name, (seen, big) in sorted(r["counts"].items()):
                lines.append("| %s | %s | %d | %.1f %% |" % (r["level"], name, seen, 100.0 * big / max(seen, 1)))
    text = "\n".join(lines) + "\n"
    with open(path, "w") as f:
        f.write(text)
    return text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--stockfish", default=program("stockfish"))
    ap.add_argument("--cutechess")
    ap.add_argument("--levels", default="", help="levels against stockfish, e.g. 1400,1700,top")
    ap.add_argument("--pair", default="", help="two levels against each other, e.g. 1700,1400")
    ap.add_argument("--judge", default="", help="a level whose games against stockfish are judged")
    ap.add_argument("--judge-depth", type=int, default=16)
    ap.add_argument("--judge-pgn", help="judge the games of this PGN (of an earlier match) instead of playing new ones")
    ap.add_argument("--engine-arg", action="append", default=[],
                    help="a further cutechess engine argument for brenvik (nodes=N, option.X=Y), for trials")
    ap.add_argument("--stockfish-elo", type=int, default=0, help="stockfish at this UCI_Elo, not the level's, for trials")
    ap.add_argument("--games", type=int, default=40)
    ap.add_argument("--concurrency", type=int, default=4)
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--results", default="tools/levels/results.json")
    ap.add_argument("--table", default="tools/levels/table.md")
    ap.add_argument("--workdir")
    args = ap.parse_args()
    if not args.stockfish:
        sys.exit("stockfish not found")
    cutechess = find_cutechess(args.cutechess)
    low, top = elo_range(args.engine)
    workdir = args.workdir or tempfile.mkdtemp(prefix="levels-")
    os.makedirs(workdir, exist_ok=True)
    results = load(args.results)

    def keep(r):
        results.append(r)
        with open(args.results, "w") as f:
            json.dump(results, f, indent=1)
        print(write_table(results, args.table), flush=True)

    for text in [t for t in args.levels.split(",") if t]:
        elo = level_value(text, top)
        sf, sf_elo = stockfish_args(args.stockfish, args.stockfish_elo or elo)
        r = match(cutechess, brenvik_args(args.engine, "brenvik%d" % elo, elo, top, args.engine_arg), sf,
                  args.games, args.concurrency, args.tc, workdir, "level%d" % elo)
        label = "%d%s" % (elo, " (top)" if elo == top else "")
        r.update(kind="stockfish", level=" ".join([label] + args.engine_arg),
                 opponent="stockfish UCI_Elo %d" % sf_elo, tc=args.tc)
        keep(r)
    if args.pair:
        a, b = (level_value(t, top) for t in args.pair.split(","))
        r = match(cutechess, brenvik_args(args.engine, "brenvik%d" % a, a, top),
                  brenvik_args(args.engine, "brenvik%d" % b, b, top), args.games, args.concurrency, args.tc,
                  workdir, "pair%d-%d" % (a, b))
        r.update(kind="pair", level=str(a), opponent="brenvik %d" % b, tc=args.tc)
        keep(r)
    if args.judge:
        elo = level_value(args.judge, top)
        sf, sf_elo = stockfish_args(args.stockfish, elo)
        if args.judge_pgn:
            r = {"pgn": args.judge_pgn, "command": "games of " + args.judge_pgn}
        else:
            r = match(cutechess, brenvik_args(args.engine, "brenvik%d" % elo, elo, top), sf, args.games,
                      args.concurrency, args.tc, workdir, "judge%d" % elo)
        counts = judge(args.stockfish, r["pgn"], args.judge_depth, args.games)
        keep({"kind": "judge", "level": "%d vs stockfish %d, %s, depth %d" % (elo, sf_elo, args.tc, args.judge_depth),
              "counts": counts, "command": r["command"]})


if __name__ == "__main__":
    main()
