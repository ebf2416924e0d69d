#!/usr/bin/env python3
"""Soak run: many fast games of brenvik against Debian engines, in parallel.

Not a CI test; a benchmark of robustness. Two runners:

- xboard (the default): each worker is one xboard match (its own Xvfb display through xvfb-run -a)
  of a few games with alternating colours against one opponent.

      tools/soak/soak.py --engine build/brenvik --games 100 --parallel 12

- cutechess: each job is one opening played with both colours under cutechess-cli; the jobs go
  round the time controls, the opponents (fairymax, sjeng, phalanx) and pondering on and off, so a
  run stopped at its deadline still covers every mix. --report FOLDER counts a finished folder.

      tools/soak/soak.py --runner cutechess --engine build/brenvik --games 600 --parallel 4 \
          --deadline 05:00 --keep /tmp/soak

The report counts wins, draws and losses, and the games lost to time forfeits, illegal moves and
crashes, which must all be zero; the cutechess report also gives the mean time per move and, for
the increment controls, the fraction of its clock the engine used.

Needs the Debian packages xvfb, xboard, fairymax, sjeng and phalanx (and cutechess-cli).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FILTER = os.path.join(HERE, "engine_filter.py")
sys.path.insert(0, os.path.join(HERE, ".."))
import cutechess  # noqa: E402
from cutechess import program  # noqa: E402


# Opponent name -> xboard engine command (fairymax behind the filter that spares it "computer").
def opponents():
    table = {}
    if program("fairymax"):
        table["fairymax"] = "%s %s" % (FILTER, program("fairymax"))
    if program("phalanx"):
        table["phalanx"] = program("phalanx")
    return table


GAME = re.compile(r"\[White \"([^\"]*)\"\].*?\[Black \"([^\"]*)\"\].*?\[Result \"([^\"]*)\"\](.*?)(?=\n\[Event |\Z)",
                  re.S)
TERMINATION = re.compile(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$")


def classify(ending):
    text = ending.lower()
    if "illegal" in text:
        return "illegal"
    if "time" in text or "forfeit" in text:
        return "time"
    if any(w in text for w in ("exit", "crash", "error", "disconnect", "lost contact", "stall", "abort")):
        return "crash"
    return ""


def run_worker(folder, engine, opponent_cmd, games, tc, inc):
    os.makedirs(folder)
    pgn = os.path.join(folder, "games.pgn")
    debug = os.path.join(folder, "xboard.debug")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", program("xboard"),
               "-settingsFile", "/dev/null", "-saveSettingsOnExit", "false",
               "-fcp", engine, "-fd", folder, "-scp", opponent_cmd, "-sd", folder,
               "-mg", str(games), "-tc", tc, "-inc", inc, "-xponder",
               "-saveGameFile", pgn, "-autoCallFlag", "true", "-testLegality", "true",
               "-xexit", "-noGUI", "-debug", "-nameOfDebugFile", debug]
    subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=games * 120 + 120)
    text = open(pgn, encoding="latin-1").read() if os.path.exists(pgn) else ""
    log = open(debug, encoding="latin-1").read() if os.path.exists(debug) else ""
    return text, log


CONTROLS = ["tc=1+0.01", "tc=10+0.1", "tc=40/5", "tc=2+1", "st=1"]


def clock_of(control):
    """(base seconds, increment seconds) of a sudden-death or increment control, else None."""
    m = re.match(r"tc=(\d+(?:\.\d+)?)\+(\d+(?:\.\d+)?)$", control)
    return (float(m.group(1)), float(m.group(2))) if m else None


def cutechess_report(root):
    """Counts every games.pgn under root; answers the number of faults."""
    rows = {}
    problems = []
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder, "games.pgn")
        meta = os.path.join(root, folder, "job.txt")
        if not (os.path.exists(path) and os.path.exists(meta)):
            continue
        control, opponent, ponder = open(meta).read().split()
        for game in cutechess.parse_pgn(open(path, encoding="latin-1").read()):
            row = rows.setdefault(control, {"games": 0, "wins": 0, "draws": 0, "losses": 0, "time": 0, "illegal": 0,
                                            "crash": 0, "unfinished": 0, "ponder": 0, "move_s": [], "clock_used": [],
                                            "opponents": set()})
            row["games"] += 1
            row["opponents"].add(opponent)
            row["ponder"] += ponder == "ponder"
            result = game.get("Result", "*")
            if result not in ("1-0", "0-1", "1/2-1/2"):
                row["unfinished"] += 1
                problems.append("%s %s: unfinished: %s" % (folder, control, game["ending"]))
            elif result == "1/2-1/2":
                row["draws"] += 1
            elif cutechess.lost_by_us(game):
                row["losses"] += 1
            else:
                row["wins"] += 1
            kind = cutechess.classify(game)
            if kind and (cutechess.lost_by_us(game) or kind == "crash"):
                row[kind] += 1
                problems.append("%s %s vs %s: %s" % (folder, control, opponent, game["ending"]))
            moves = cutechess.our_moves(game)
            row["move_s"] += [t for _, t in moves]
            clock = clock_of(control)
            if clock and moves:
                base, inc = clock
                row["clock_used"].append(sum(t for _, t in moves) / (base + inc * len(moves)))
    print("%-10s %6s %6s %5s %6s %7s %5s %8s %6s %10s %10s %10s" % (
        "control", "games", "ponder", "wins", "draws", "losses", "time", "illegal", "crash", "unfinished",
        "s/move", "clock used"))
    bad = 0
    total = 0
    for control in CONTROLS + sorted(set(rows) - set(CONTROLS)):
        r = rows.get(control)
        if not r:
            continue
        total += r["games"]
        mean = sum(r["move_s"]) / len(r["move_s"]) if r["move_s"] else 0.0
        used = "%.3f" % (sum(r["clock_used"]) / len(r["clock_used"])) if r["clock_used"] else "-"
        print("%-10s %6d %6d %5d %6d %7d %5d %8d %6d %10d %10.3f %10s   vs %s" % (
            control, r["games"], r["ponder"], r["wins"], r["draws"], r["losses"], r["time"], r["illegal"], r["crash"],
            r["unfinished"], mean, used, ",".join(sorted(r["opponents"]))))
        bad += r["time"] + r["illegal"] + r["crash"]
    print("games in all: %d; faults (time, illegal, crash): %d" % (total, bad))
    for p in problems:
        print("  " + p)
    return bad


def main_cutechess(args):
    if args.report:
        sys.exit(1 if cutechess_report(args.report) else 0)
    tool = cutechess.find_cutechess()
    table = cutechess.opponents()
    if not tool or not table:
        sys.exit("needs cutechess-cli and fairymax, sjeng or phalanx")
    engine = os.path.abspath(args.engine)
    names = sorted(table)
    jobs = []
    for i in range((args.games + 1) // 2):
        control = CONTROLS[i % len(CONTROLS)]
        name = names[(i // len(CONTROLS)) % len(names)]
        ponder = (i // (len(CONTROLS) * len(names))) % 2 == 1
        jobs.append((control, name, ponder))
    root = args.keep or tempfile.mkdtemp(prefix="brenvik-soak-")
    os.makedirs(root, exist_ok=True)
    deadline = None
    if args.deadline:
        hours, minutes = (int(x) for x in args.deadline.split(":"))
        now = time.gmtime()
        left = (hours * 60 + minutes) * 60 - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)
        deadline = time.monotonic() + max(0, left)
    lock = threading.Lock()
    pending = list(enumerate(jobs))
    start = time.monotonic()

    def worker():
        while True:
            with lock:
                if not pending or (deadline and time.monotonic() > deadline):
                    return
                index, (control, name, ponder) = pending.pop(0)
            folder = os.path.join(root, "%03d" % index)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "job.txt"), "w") as f:
                f.write("%s %s %s\n" % (control, name, "ponder" if ponder else "noponder"))
            cutechess.run_match(tool, engine, table[name], name, folder, 2, control, ponder=ponder,
                                openings=cutechess.OPENINGS, adjudicate=True)
            with lock:
                print("job %d (%s vs %s%s) done after %.0f s" % (index, control, name, ", ponder" if ponder else "",
                                                                 time.monotonic() - start), flush=True)

    threads = [threading.Thread(target=worker) for _ in range(args.parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("\nSoak: %s under cutechess-cli in %.0f s; files in %s" % (engine, time.monotonic() - start, root))
    sys.exit(1 if cutechess_report(root) else 0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", choices=("xboard", "cutechess"), default="xboard")
    ap.add_argument("--deadline", help="cutechess: start no job after this UTC time, HH:MM")
    ap.add_argument("--report", help="cutechess: only count the games in this folder")
    ap.add_argument("--engine", default=os.path.join(HERE, "..", "..", "build", "brenvik"))
    ap.add_argument("--games", type=int, default=100, help="games in all, shared out over the opponents")
    ap.add_argument("--parallel", type=int, default=12, help="xboard instances at once")
    ap.add_argument("--per-worker", type=int, default=4, help="games of one xboard match")
    ap.add_argument("--tc", default="0:05", help="xboard -tc, minutes:seconds")
    ap.add_argument("--inc", default="0.05", help="xboard -inc, seconds")
    ap.add_argument("--keep", help="folder to keep the PGN files and xboard logs in")
    args = ap.parse_args()
    if args.runner == "cutechess":
        main_cutechess(args)
        return

    engine = os.path.abspath(args.engine)
    table = opponents()
    if not (program("xboard") and shutil.which("xvfb-run") and table):
        sys.exit("needs xboard, xvfb-run and fairymax or phalanx")

    jobs = []  # (opponent, games)
    names = sorted(table)
    per_opponent = [args.games // len(names) + (1 if i < args.games % len(names) else 0) for i in range(len(names))]
    for name, count in zip(names, per_opponent):
        while count > 0:
            n = min(args.per_worker, count)
            jobs.append((name, n))
            count -= n

    root = args.keep or tempfile.mkdtemp(prefix="brenvik-soak-")
    os.makedirs(root, exist_ok=True)
    outputs = []
    lock = threading.Lock()
    pending = list(enumerate(jobs))
    start = time.monotonic()

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                index, (name, n) = pending.pop(0)
            folder = os.path.join(root, "%03d-%s" % (index, name))
            pgn, log = run_worker(folder, engine, table[name], n, args.tc, args.inc)
            with lock:
                outputs.append((name, n, pgn, log))
                print("worker %d (%s, %d games) done after %.0f s" % (index, name, n, time.monotonic() - start),
                      flush=True)

    threads = [threading.Thread(target=worker) for _ in range(args.parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    totals = {}
    problems = []
    for name, wanted, pgn, log in outputs:
        score = totals.setdefault(name, {"games": 0, "wins": 0, "draws": 0, "losses": 0, "time": 0,
                                         "illegal": 0, "crash": 0, "unfinished": 0, "missing": 0})
        games = GAME.findall(pgn)
        score["missing"] += max(0, wanted - len(games))
        for white, black, result, moves in games:
            score["games"] += 1
            ours_white = white.startswith("Brenvik")
            ending = TERMINATION.search(moves)
            comment = ending.group(1) if ending else ""
            if result not in ("1-0", "0-1", "1/2-1/2"):
                score["unfinished"] += 1
                problems.append("%s: unfinished: %s" % (name, comment))
                continue
            if result == "1/2-1/2":
                score["draws"] += 1
            elif (result == "1-0") == ours_white:
                score["wins"] += 1
            else:
                score["losses"] += 1
            kind = classify(comment)
            if kind:
                # Only a game brenvik lost this way is brenvik's fault.
                lost = result != "1/2-1/2" and (result == "1-0") != ours_white
                if lost or kind == "crash":
                    score[kind] += 1
                problems.append("%s: %s (%s, brenvik %s)" % (name, comment, result, "white" if ours_white else "black"))
        for line in log.splitlines():
            if re.match(r"\d+ <first\s*: (Illegal|Error)", line):
                score["illegal"] += 1
                problems.append("%s: brenvik refused: %s" % (name, line))

    print("\nSoak: %s vs %s at %s + %s s, in %.0f s" % (os.path.basename(engine), ", ".join(names), args.tc,
                                                       args.inc, time.monotonic() - start))
    print("%-10s %6s %5s %6s %7s %6s %8s %6s %11s %8s" % ("opponent", "games", "wins", "draws", "losses",
                                                         "time", "illegal", "crash", "unfinished", "missing"))
    bad = 0
    for name in names:
        s = totals.get(name, {})
        print("%-10s %6d %5d %6d %7d %6d %8d %6d %11d %8d" % (name, s.get("games", 0), s.get("wins", 0),
              s.get("draws", 0), s.get("losses", 0), s.get("time", 0), s.get("illegal", 0), s.get("crash", 0),
              s.get("unfinished", 0), s.get("missing", 0)))
        bad += s.get("time", 0) + s.get("illegal", 0) + s.get("crash", 0) + s.get("missing", 0)
    for p in problems:
        print("  " + p)
    print("files in %s" % root)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
