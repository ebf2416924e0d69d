#!/usr/bin/env python3
"""Games under cutechess-cli that show how brenvik keeps to its time and what its lines say.

Not a CI test; one run prints its figures.

    tools/movetime/games.py --engine build/brenvik --st 1 --games 200 --proto xboard
    tools/movetime/games.py --engine build/brenvik --self --tc 5+0.05 --games 100

With --st, brenvik plays fairymax (Debian's) at a fixed time per move with timemargin=50; the
report gives brenvik's move times (median, lowest, highest, from the PGN's move comments) and the
games it lost on time. With --self, brenvik plays itself at the clock --tc over UCI; the report
counts cutechess's warnings about brenvik's lines ("Illegal PV move" and the like). Both list every
game that ended by a forfeit, an illegal move, a crash or a stall.

--log FILE keeps cutechess's traffic with its times and adds, per engine, how long its answers
took as cutechess saw them (from the move it was given to its move): the engine's own time plus
what the pipe and the machine add; --read-log FILE reports that of a kept log alone.

cutechess-cli is found as tools/cutechess.py finds it (--cutechess first). Exit status 0 when nothing went
wrong for brenvik.
"""
import argparse
import os
import re
import statistics
import sys
import tempfile

BAD = re.compile(r"illegal move|loses on time|forfeit|disconnects|stalls|connection|crash|unknown", re.I)
FINISHED = re.compile(r"^Finished game (\d+) \((.+) vs (.+)\): (\S+) \{(.*)\}$")
# cutechess's warnings about an engine's output ("Illegal PV move ... from brenvik-a"); those
# about the opponent (fairymax has no setboard) are not brenvik's.
WARNING = re.compile(r"Warning: .*brenvik|Illegal PV", re.I)
MOVE_TIME = re.compile(r"\{[^}]*?(\d+\.\d+)s[^}]*\}")

# The openings of the UCI games tool; cutechess-cli as every tool finds and runs it.
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, TOOLS)
sys.path.insert(0, os.path.join(TOOLS, "ucigames"))
import cutechess  # noqa: E402
from ucigames import OPENINGS  # noqa: E402


def brenvik_times(pgn):
    """Seconds of every move brenvik made, from the PGN's move comments."""
    times = []
    for game in re.split(r"\n(?=\[Event )", pgn):
        white = re.search(r'\[White "([^"]*)"\]', game)
        if not white:
            continue
        body = game[game.rfind("]") + 1:]
        brenvik_white = white.group(1).startswith("brenvik")
        # Moves alternate from the side to move of the FEN; the comments follow each move.
        fen = re.search(r'\[FEN "[^"]* ([wb]) ', game)
        white_first = fen is None or fen.group(1) == "w"
        for i, m in enumerate(MOVE_TIME.finditer(body)):
            by_white = (i % 2 == 0) == white_first
            if by_white == brenvik_white:
                times.append(float(m.group(1)))
    return times


def loser(finished):
    """The name of the engine that lost a finished game (None for a draw)."""
    result = finished.group(4)
    if result == "1-0":
        return finished.group(3)
    if result == "0-1":
        return finished.group(2)
    return None


def answer_times(log):
    """{engine: [ms]}: from cutechess's traffic (-debug all), the time from the line that gave an
    engine the move (a move, usermove or go) to its answer, as cutechess saw it."""
    line = re.compile(r"^(\d+) ([<>])(\S+)\((\d+)\): (.*)$")
    asked, times = {}, {}
    for text in log.splitlines():
        m = line.match(text)
        if not m:
            continue
        when, way, name, key, said = int(m.group(1)), m.group(2), m.group(3), m.group(3) + m.group(4), m.group(5)
        if way == ">" and (said == "go" or said.startswith("go ") or re.match(r"^(usermove )?[a-h][1-8][a-h][1-8]", said)):
            asked[key] = when
        elif way == "<" and (said.startswith("move ") or said.startswith("bestmove ")) and key in asked:
            times.setdefault(name, []).append(when - asked.pop(key))
    return times


def print_answer_times(log, limit_ms):
    for name, ms in sorted(answer_times(log).items()):
        ms.sort()
        print("%s answers as cutechess saw them: %d, median %d ms, 90%% %d ms, largest %d ms, past %d ms: %d" %
              (name, len(ms), ms[len(ms) // 2], ms[int(0.9 * (len(ms) - 1))], ms[-1], limit_ms,
               sum(1 for t in ms if t > limit_ms)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--cutechess")
    ap.add_argument("--games", type=int, default=200)
    ap.add_argument("--concurrency", type=int, default=3)
    ap.add_argument("--proto", choices=["xboard", "uci"], default="xboard")
    ap.add_argument("--st", type=float, help="fixed seconds per move, against fairymax")
    ap.add_argument("--self", action="store_true", help="brenvik against itself over UCI")
    ap.add_argument("--tc", default="5+0.05")
    ap.add_argument("--pgn", help="keep the games here")
    ap.add_argument("--log", help="cutechess's traffic with its times (-debug all) goes here")
    ap.add_argument("--read-log", help="only report the answer times of a log written by --log")
    args = ap.parse_args()
    # The fixed time plus cutechess's timemargin: an answer later than this forfeits.
    limit_ms = int((args.st or 0) * 1000) + 50
    if args.read_log:
        with open(args.read_log) as f:
            print_answer_times(f.read(), limit_ms)
        return
    cutechess_cli = cutechess.find_cutechess(args.cutechess)
    if not cutechess_cli:
        sys.exit("games: no cutechess-cli")
    engine = os.path.abspath(args.engine)
    folder = os.path.dirname(engine)
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "openings.epd")
        with open(book, "w") as f:
            f.write("".join(fen + "\n" for fen in OPENINGS))
        pgn = args.pgn or os.path.join(tmp, "games.pgn")
        # cutechess adds to a file that is there: the report is of this run's games alone.
        if os.path.exists(pgn):
            os.remove(pgn)
        if args.self:
            engines = [cutechess.engine("brenvik-a", engine, "uci", folder),
                       cutechess.engine("brenvik-b", engine, "uci", folder)]
            each = ["tc=" + args.tc, "timemargin=50"]
        else:
            engines = [cutechess.engine("brenvik", engine, args.proto, folder),
                       cutechess.engine("fairymax", cutechess.program("fairymax") or "/usr/games/fairymax", "xboard")]
            each = ["st=%g" % args.st, "timemargin=50"]
        line = cutechess.command(cutechess_cli, engines, each, args.games, pgn, (book, "epd", "sequential"),
                                 ["-repeat", "-concurrency", str(args.concurrency), "-recover"]
                                 + (["-debug", "all"] if args.log else []))
        # cutechess writes its warnings ("Illegal PV move ...") to the error stream.
        out = "".join(cutechess.run(line))
        if args.log:
            with open(args.log, "w") as f:
                f.write(out)
        with open(pgn) as f:
            games = f.read()
    finished = [m for m in (FINISHED.match(l) for l in out.splitlines()) if m]
    bad = [m.group(0) for m in finished if BAD.search(m.group(5))]
    warnings = [l for l in out.splitlines() if WARNING.search(l)]
    print("games %d (of %d)" % (len(finished), args.games))
    print("results: " + ", ".join("%s %d" % (r, sum(1 for m in finished if m.group(4) == r))
                                  for r in ("1-0", "0-1", "1/2-1/2", "*")))
    print("bad endings %d" % len(bad))
    for line in bad:
        print("  " + line)
    if args.st:
        times = brenvik_times(games)
        forfeits = [m.group(0) for m in finished if loser(m) == "brenvik" and re.search(r"on time", m.group(5))]
        print("brenvik moves %d: median %.3f s, lowest %.3f s, highest %.3f s" %
              (len(times), statistics.median(times), min(times), max(times)))
        print("time forfeits of brenvik %d" % len(forfeits))
        if args.log:
            print_answer_times(out, limit_ms)
    print("warnings about lines %d" % len(warnings))
    for line in warnings[:20]:
        print("  " + line)
    sys.exit(0 if finished and not bad and not warnings else 1)


if __name__ == "__main__":
    main()
