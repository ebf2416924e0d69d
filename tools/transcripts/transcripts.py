#!/usr/bin/env python3
"""Runs one fixed set of xboard, UCI and console sessions against two brenvik binaries and shows
every line they print differently, with what the clock decides masked.

    tools/transcripts/transcripts.py OLD/brenvik NEW/brenvik [--only NAME ...] [--save DIR]
    tools/transcripts/transcripts.py OLD/brenvik OLD --record DIR   (then the same for NEW, and OLD again)
    tools/transcripts/transcripts.py --e2e OLD_DIR NEW_DIR --same OLD_DIR2

Always masked: the build date, UCI's time and nps, the time column of xboard's thinking lines,
the seconds of the console's perft and bench, and UCI's currmove lines (written only after a
second by the engine's clock). Node counts, scores and lines stay: every search outside a
clock span is fixed-depth (or fixed-node) on one thread. A clock span of a script (from
("clock",) to ("fixed",)) holds what the clock ends (infinite analysis stopped by a line,
movetime, ponder stopped): there a search's lines are left out and its move is "_". Run it with the same binary twice first: no line may differ.

Each session runs in a fresh temporary folder (no ini, books or bitbases) and reads the output
step by step: "line" sends the line; ("wait", regex) reads until a line matches; ("sync",) sends
ping/isready and reads to the answer (the engine is idle then, so the order is fixed); the end
sends quit and reads to the end of the output. A console session sends all its lines at once.

--e2e compares two folders of transcripts that the e2e suite recorded (tests/e2e/harness.py
writes one file for each engine it starts when BRENVIK_TRANSCRIPTS names a folder): run the suite
with each binary (and once more with either: --same names a second recording of the old binary,
--same-new of the new); a file that differs between two runs of one binary is clock-decided and
compared in the masked form only.
"""
import argparse
import difflib
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading

XBOARD_START = ["xboard", "protover 2", ("wait", r"^feature done=1$"), ("sync",)]
UCI_START = ["uci", ("wait", r"^uciok$"), "isready", ("wait", r"^readyok$")]
MOVE = r"^move "
BESTMOVE = r"^bestmove "
MATE_IN_1 = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
KQKR = "8/8/8/4k3/8/8/3QK3/7r w - - 0 1"
MIDDLE = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
PROMOTE = "k7/4P3/1K6/8/8/8/8/8 w - - 0 1"
STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"

XBOARD = {
    "xboard.features_and_options": XBOARD_START + [
        "option Hash=16", "option MultiPV=2", "option OwnBook=0", "option Clear Hash", "option Best Book Move=1",
        "option Bitbase Men=4", "option Hash=abc", "option Nothing=1", "option MultiPV=999", "option Hash",
        ("sync",), "new", "post", "sd 5", "go", ("wait", MOVE), ("sync",),
        "option MultiPV=1", "memory 8", "cores 1", ("sync",), "new", "sd 5", "go", ("wait", MOVE), ("sync",)],
    "xboard.engine_plays_both_sides": XBOARD_START + [
        "new", "post", "sd 6"] + ["go", ("wait", MOVE), ("sync",)] * 6 + ["hint", ("sync",)],
    "xboard.usermove_force_undo_remove": XBOARD_START + [
        "new", "post", "sd 5", "e2e4", ("wait", MOVE), ("sync",), "force", "undo", "undo", "d2d4", "d7d5", "c2c4",
        "remove", "g1f3", "usermove g8f6", "e2e5", "e7e5e", "go", ("wait", MOVE), ("sync",),
        "force", "remove", "remove", "remove", "remove", "remove", "remove", "remove", "undo", "sd 4", "white", "go",
        ("wait", MOVE), ("sync",)],
    "xboard.setboard_and_results": XBOARD_START + [
        "new", "post", "sd 4", "setboard " + MATE_IN_1, "go", ("wait", MOVE), ("sync",),
        "force", "setboard " + PROMOTE, "e7e8q", ("sync",),
        "setboard " + STALEMATE, "sd 3", "go", ("sync",),
        "new", "force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", ("sync",),
        "setboard " + KQKR, "sd 7", "go", ("wait", MOVE), ("sync",),
        "setboard 8/8/8/4k3/8/8/3QK3/7r w - - 99 80", "sd 6", "go", ("wait", MOVE), ("sync",),
        "setboard " + MIDDLE, "sd 6", "go", ("wait", MOVE), ("sync",),
        "setboard " + ENDGAME, "sd 8", "go", ("wait", MOVE), ("sync",),
        "setboard 8/8/8/8/8/8/8/8 w - - 0 1", "setboard nonsense", "setboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "result 1/2-1/2 {agreed}",
        ("sync",)],
    "xboard.edit_mode": XBOARD_START + [
        "new", "post", "force", "edit", "#", "Ke1", "Qd1", "Pe2", "c", "Ke8", "Pe7", ".", "sd 5", "go",
        ("wait", MOVE), ("sync",), "force", "edit", "#", "Kb6", "Pe7", "c", "Ka8", "xe7", "Pe7", ".", "white", "go",
        ("wait", MOVE), ("sync",), "new", "force", "edit", "#", ".", ("sync",)],
    "xboard.levels_and_depth": XBOARD_START + [
        "new", "post", "level 40 5 0", "sd 5", "time 30000", "otim 30000", "go", ("wait", MOVE), ("sync",),
        "level 0 2 12", "sd 4", "go", ("wait", MOVE), ("sync",), "st 30", "sd 3", "go", ("wait", MOVE), ("sync",),
        "easy", "hard", "easy", "nopost", "sd 4", "go", ("wait", MOVE), ("sync",)],
    "xboard.variants": XBOARD_START + [
        "variant fischerandom", "setboard k4r2/8/8/8/8/7p/7P/6KR w K - 0 1", "post", "sd 3", "go",
        ("wait", MOVE), ("sync",), "variant nocastle", "new", "sd 4", "go", ("wait", MOVE), ("sync",),
        "variant crazyhouse", ("sync",)],
    "xboard.analyze": XBOARD_START + [
        "new", "force", "e2e4", "e7e5", "post", "analyze", ("wait", r"^ *7 "), ("clock",), "exit", ("sync",),
        ("fixed",), "setboard " + MATE_IN_1, "analyze", ("wait", r"^ *99 "), ("sync",), ("clock",), "g1h1",
        ("wait", r"^ *4 "), "exit", ("sync",), ("fixed",)],
    "xboard.ponder_and_time": XBOARD_START + [
        "new", "post", "hard", "level 40 1 0", "time 6000", "otim 6000", "e2e4", ("clock",), ("wait", MOVE),
        "time 5800", "otim 5800", "d2d4", ("wait", MOVE), "?", ("sync",), ("fixed",)],
}

UCI = {
    "uci.options": UCI_START + [
        "setoption name Hash value 16", "setoption name Clear Hash", "setoption name OwnBook value false",
        "setoption name Threads value 1", "setoption name Bitbase Men value 4", "setoption name MultiPV value 0",
        "setoption name Hash value x", "setoption name Nothing value 1", "setoption name Hash", "setoption",
        "isready", ("wait", r"^readyok$"), "ucinewgame", "position startpos", "go depth 6",
        ("wait", BESTMOVE), "isready", ("wait", r"^readyok$")],
    "uci.positions": UCI_START + [
        "position startpos", "go depth 7", ("wait", BESTMOVE),
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", "go depth 7", ("wait", BESTMOVE),
        "position fen " + MIDDLE + " moves e1g1 g8f6", "go depth 7", ("wait", BESTMOVE),
        "position fen " + ENDGAME, "go depth 10", ("wait", BESTMOVE),
        "position fen " + MATE_IN_1, "go depth 6", ("wait", BESTMOVE),
        "position fen " + KQKR, "go depth 8", ("wait", BESTMOVE),
        "position fen 8/8/8/4k3/8/8/3QK3/7r w - - 99 80", "go depth 6", ("wait", BESTMOVE),
        "position fen " + STALEMATE, "go depth 3", ("wait", BESTMOVE),
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen nonsense", "position startpos moves e2e5",
        "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8", "go depth 5",
        ("wait", BESTMOVE), "position startpos", "go depth 5 searchmoves a2a3 h2h4", ("wait", BESTMOVE),
        "isready", ("wait", r"^readyok$")],
    # A node limit is checked at the polls, whose spacing follows the clock: where such a search
    # stops (20000 asked, 32768 searched) may move on a slower or loaded machine.
    "uci.nodes": UCI_START + [
        "position startpos moves d2d4", "go nodes 20000", ("wait", BESTMOVE),
        "position fen " + MIDDLE, "go nodes 5000", ("wait", BESTMOVE), "isready", ("wait", r"^readyok$")],
    "uci.multipv": UCI_START + [
        "setoption name MultiPV value 3", "isready", ("wait", r"^readyok$"),
        "position startpos", "go depth 6", ("wait", BESTMOVE),
        "position fen " + MIDDLE, "go depth 6", ("wait", BESTMOVE),
        "position fen " + MATE_IN_1, "go depth 4", ("wait", BESTMOVE),
        "setoption name MultiPV value 1", "isready", ("wait", r"^readyok$"),
        "position fen " + MIDDLE, "go depth 6", ("wait", BESTMOVE), "isready", ("wait", r"^readyok$")],
    "uci.special_moves": UCI_START + [
        "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", "go depth 6", ("wait", BESTMOVE),
        "position fen r3k2r/pPpp1ppp/8/8/8/8/PPPP1PPP/R3K2R w KQkq - 0 1 moves b7a8n e8g8 e1c1", "go depth 5",
        ("wait", BESTMOVE), "position fen 8/P7/8/8/8/8/6k1/4K3 w - - 0 1", "go depth 7", ("wait", BESTMOVE),
        "setoption name UCI_Chess960 value true", "isready", ("wait", r"^readyok$"),
        "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "go depth 6",
        ("wait", BESTMOVE), "position fen 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1 moves e1g1 e8b8",
        "go depth 5", ("wait", BESTMOVE), "isready", ("wait", r"^readyok$")],
    "uci.ponder_and_stop": UCI_START + [
        "setoption name Ponder value true", "isready", ("wait", r"^readyok$"),
        "position startpos moves e2e4 e7e5", "go ponder depth 7", ("wait", r"^info depth 7 "), "ponderhit",
        ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"),
        "position startpos moves e2e4", "go infinite", ("wait", r"^info depth 6 "), ("clock",), "stop",
        ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"),
        "position startpos moves d2d4", "go movetime 300", ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"),
        "position startpos moves c2c4", "go ponder wtime 10000 btime 10000", "isready", ("wait", r"^readyok$"),
        "stop", ("wait", BESTMOVE), "go wtime 2000 btime 2000 winc 100 binc 100 movestogo 5",
        ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"), ("fixed",), "stop", "ponderhit",
        "isready", ("wait", r"^readyok$")],
}

CONSOLE = {
    "console.commands": ["help", "perft 4", "perft 3 " + ENDGAME, "perft 2 nonsense", "eval", "eval " + MIDDLE,
                         "eval " + KQKR, "book", "book " + MIDDLE, "nothing", "", "quit"],
}

# Programs run from the shell: (arguments, lines to feed)
SHELL = {
    "shell.bench": (["bench"], []),
}

SESSIONS = {**XBOARD, **UCI, **CONSOLE, **SHELL}


def mask_fixed(line):
    """What the clock sets in a line of a fixed-depth session."""
    line = re.sub(r"built \w+ +\d+ \d{4}", "built _", line)
    line = re.sub(r"/tmp/tmp[\w-]+", "/tmp/_", line)  # the e2e tests' temporary folders
    line = re.sub(r"/[\w./-]*/build\b", "<build>", line)  # and the build folder
    if line.startswith("info "):
        if " currmove " in line:
            return None
        line = re.sub(r" (time|nps) \d+", r" \1 _", line)
    m = re.match(r"^(\s*-?\d+\s+-?\d+\s+)\d+(\s+\d+.*)$", line)  # depth score time nodes line
    if m:
        line = m.group(1) + "_" + m.group(2)
    line = re.sub(r"^(\d+ nodes )\d+( nps)$", r"\1_\2", line)  # bench's total
    line = re.sub(r"^(\d+:\t)\d+(\t\d+)$", r"\1_\2", line)  # console perft: depth, seconds, leaves
    return line


SEARCH_LINE = re.compile(r"^(info (depth|nodes|score|seldepth|multipv)|\s*-?\d+\s+-?\d+\s+[\d_]+\s+\d+)")


def mask_clock(line):
    """What the clock decides in a clock span: the search's lines and its move."""
    line = mask_fixed(line)
    if line is None or SEARCH_LINE.match(line):
        return None  # whether a search wrote a line before it was stopped is the clock's too
    line = re.sub(r"^(bestmove|move|Hint:) .*", r"\1 _", line)
    line = re.sub(r"^(Time|Nodes|Nodes per second): .*", r"\1: _", line)  # the console's timed bench
    line = re.sub(r"^# limits .*", "# limits _", line)
    return line


# Only these sessions show the option lists; the others leave them out, so that an option added
# shows once.
OPTION_SESSIONS = ("xboard.features_and_options", "uci.options")
OPTION_LINE = re.compile(r'^(feature option=|option name )')


def masked(lines, options=True):
    """(mode, line) pairs masked. options: keep option lists."""
    out = []
    for mode, line in lines:
        if not options and OPTION_LINE.match(line):
            continue
        line = (mask_clock if mode == "clock" else mask_fixed)(line)
        if line is not None:
            out.append(line)
    return out


class Engine:
    def __init__(self, binary, args, cwd):
        self.proc = subprocess.Popen([binary, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd)
        self.queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.queue.put(raw.decode("latin-1").rstrip("\r\n"))
        self.queue.put(None)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()

    def read(self, timeout):
        try:
            return self.queue.get(timeout=timeout)
        except queue.Empty:
            raise RuntimeError("no line for %d s" % timeout)


def run(binary, name, timeout=120):
    """The session's output as (mode, line) pairs, mode "fixed" or "clock"."""
    got = []
    with tempfile.TemporaryDirectory() as tmp:
        if name in SHELL or name in CONSOLE:
            args, lines = SHELL.get(name) or ([], CONSOLE[name])
            data = "".join(l + "\n" for l in lines).encode("latin-1")
            out = subprocess.run([binary, *args], input=data, cwd=tmp, capture_output=True, timeout=timeout).stdout
            return [("fixed", l) for l in out.decode("latin-1").splitlines()]
        engine = Engine(binary, [], tmp)
        mode, protocol, pings, ended = "fixed", None, 0, False

        def read_to(regex):
            nonlocal ended
            while True:
                line = engine.read(timeout)
                if line is None:
                    ended = True
                    raise RuntimeError("output ended before %r" % regex)
                got.append((mode, line))
                if re.search(regex, line):
                    return

        try:
            for step in SESSIONS[name]:
                if isinstance(step, str):
                    if protocol is None and step in ("xboard", "uci"):
                        protocol = step
                    engine.send(step)
                elif step[0] == "wait":
                    read_to(step[1])
                elif step[0] == "sync":
                    pings += 1
                    engine.send("ping %d" % pings if protocol == "xboard" else "isready")
                    read_to("^pong %d$" % pings if protocol == "xboard" else "^readyok$")
                elif step[0] in ("clock", "fixed"):
                    mode = step[0]
            engine.send("quit")
        except (RuntimeError, BrokenPipeError) as e:
            got.append(("fixed", "<session broke: %s>" % e))
        finally:
            try:
                engine.proc.stdin.close()
            except BrokenPipeError:
                pass
            while not ended:
                try:
                    line = engine.read(30)
                except RuntimeError:
                    break
                if line is None:
                    break
                got.append((mode, line))
            try:
                code = engine.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                engine.proc.kill()
                code = "killed"
            got.append(("fixed", "<exit %s>" % code))
    return got


def show_diff(name, a, b, out):
    diff = list(difflib.unified_diff(a, b, "old/" + name, "new/" + name, lineterm="", n=1))
    if diff:
        out.write("\n".join(diff) + "\n")
    return len([l for l in diff if l[:1] in "+-" and l[:3] not in ("+++", "---")])


def save(folder, name, raw, lines):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".raw"), "w", encoding="latin-1") as f:
        f.write("".join("%s %s\n" % ("C" if m == "clock" else " ", l) for m, l in raw))
    with open(os.path.join(folder, name + ".txt"), "w", encoding="latin-1") as f:
        f.write("".join(l + "\n" for l in lines))


def compare_binaries(args):
    names = args.only or list(SESSIONS)
    unknown = [n for n in names if n not in SESSIONS]
    if unknown:
        sys.exit("no session named %s; the sessions: %s" % (", ".join(unknown), ", ".join(SESSIONS)))
    differing = 0
    for name in names:
        a_raw, b_raw = run(args.old, name), run(args.new, name)
        a, b = masked(a_raw, name in OPTION_SESSIONS), masked(b_raw, name in OPTION_SESSIONS)
        if args.save:
            save(os.path.join(args.save, "old"), name, a_raw, a)
            save(os.path.join(args.save, "new"), name, b_raw, b)
        changed = show_diff(name, a, b, sys.stdout)
        differing += changed > 0
        print("%-40s %s (%d lines)" % (name, "DIFFERS, %d lines" % changed if changed else "same", len(a)))
    print("%d of %d sessions differ" % (differing, len(names)))
    return differing


def read_folder(folder, inputs=False):
    """The transcripts of a recording by file name (with inputs: the lines sent, NAME.in)."""
    out = {}
    for entry in sorted(os.listdir(folder)):
        if entry.endswith(".in") == inputs:
            with open(os.path.join(folder, entry), encoding="latin-1") as f:
                out[entry[:-3] if inputs else entry] = f.read().splitlines()
    return out


def failed_tests(folder):
    """The files of the tests (and subtests) that failed in a recording, by its log."""
    try:
        with open(folder.rstrip("/") + ".log") as f:
            return set(re.sub(r"[^\w.,=()-]+", "_", l[len("failed "):].rstrip("\n"))[:180]
                       for l in f if l.startswith("failed "))
    except OSError:
        return set()


# Lines sent that leave a session's output to the clock: a UCI search with a clock, an end of an
# analysis or ponder by a line, more than one thread, the timed console searches.
CLOCK_INPUT = re.compile(r"^(go .*\b(wtime|btime|movetime|infinite|ponder)\b|stop$|ponderhit$|analyze$|hard$|\?$|hint$|"
                         r"setoption name Threads value ([2-9]|\d\d)|cores ([2-9]|\d\d)|bench|test$)")
# An xboard search with a clock says so: its limits line holds a soft limit.
CLOCK_LIMITS = re.compile(r"^# limits .* soft (?!33554432 )\d+")

# Differences made on purpose since ec93f2f: (why, the changed lines of the kind: "-" removed, "+"
# added, "" either; a regex they match). In a clock-decided file a game's moves are the clock's.
EXPECTED = [
    ("console help says what bench and test do (4801b6f)", "", r"^(bench|test) - "),
    ("refused boards named as a FEN (99eec39)", "", r"^tellusererror Illegal position"),
    ("MultiPV lines written best first at the iteration's end (61efe31)", "", r"^info depth \d+ seldepth \d+ multipv \d+ "),
    ("options in both protocols and the levels' options", "", r"^(feature option=|option name )"),
    ("a mate's line written once, not at every depth (f85aad1)", "-", r"^ *\d+ -?1000\d\d _ \d+ "),
    ("the fifty-move count read from the FEN (0e6b019, 2a4dff0)", "+", r"^1/2-1/2 \{Draw by 50 move rule\}$"),
]
CLOCK_GAME = r"^(move _|bestmove _|Hint: _|# limits _)$"
# A session with a bitbase library named: its searches are outside the fixed tree (the library's
# answers may change them), so their lines are told apart, and shown.
LIBRARY_INPUT = re.compile(r"^(setoption name Bitbase Path value |option Bitbase Path=)\S")
LIBRARY_OUTPUT = re.compile(r"^Bitbases path: (?!\./egbb/$)")
SEARCH_OR_MOVE = re.compile(r"^(info |bestmove |move |\s*-?\d+\s+-?\d+\s+_\s+\d+ |[01/2-]+ \{)")


def compare_recorded(args):
    old, new = read_folder(args.old), read_folder(args.new)
    # Second recordings: of the old binary (--same) and of the new (--same-new).
    repeats = [(read_folder(folder), first) for folder, first in ((args.same, old), (args.same_new, new)) if folder]

    def fixed(lines):
        return masked([("fixed", l) for l in lines])

    def clock_decided(name):
        return any(name in again and name in first and fixed(again[name]) != fixed(first[name])
                   for again, first in repeats)

    sent, new_sent = read_folder(args.old, inputs=True), read_folder(args.new, inputs=True)
    old_failed = failed_tests(args.old)

    def failed_on_old(name):
        test = name.rsplit(".", 1)[0]
        return any(f == test or f.startswith(test + "_(") for f in old_failed)

    differing = clocked_count = 0
    kinds = {}
    for name in sorted(set(old) | set(new)):
        if name not in old or name not in new:
            print("%-60s only in %s" % (name, "old" if name in old else "new"))
            differing += 1
            continue
        clocked = (clock_decided(name) or any(CLOCK_INPUT.match(l) for l in sent.get(name, [])) or
                   any(CLOCK_LIMITS.match(l) for l in old[name] + new[name]))
        clocked_count += clocked
        mode = "clock" if clocked else "fixed"
        a, b = masked([(mode, l) for l in old[name]]), masked([(mode, l) for l in new[name]])
        diff = [l for l in difflib.unified_diff(a, b, lineterm="", n=0) if l[:1] in "+-" and l[:3] not in ("+++", "---")]
        if not diff:
            if args.verbose:
                print("%-60s same%s" % (name, " (clock-decided: masked)" if clocked else ""))
            continue
        differing += 1
        why = set()
        multipv = any(re.match(r"^(option MultiPV=|setoption name MultiPV value )([2-9]|\d\d)", l) for l in sent.get(name, []))
        for line in diff:
            for reason, sign, regex in EXPECTED:
                if sign in ("", line[0]) and re.search(regex, line[1:]):
                    why.add(reason)
                    break
            else:
                if clocked and re.match(CLOCK_GAME, line[1:]):
                    why.add("a game by the clock took other moves")
                elif multipv and re.match(r"^ *\d+ -?\d+ _ \d+ ", line[1:]):
                    why.add("MultiPV lines written best first at the iteration's end (61efe31)")
                else:
                    why.add(None)
        library = (any(LIBRARY_INPUT.match(l) for l in sent.get(name, [])) or
                   any(LIBRARY_OUTPUT.match(l) for l in old[name] + new[name]))
        if None in why and failed_on_old(name):
            why = {"a test of a fault fixed since (it fails on the old binary)"}
        elif None in why and library and all(SEARCH_OR_MOVE.match(l[1:]) or any(
                re.search(regex, l[1:]) for _, _, regex in EXPECTED) for l in diff):
            why = (why - {None}) | {"searches with a bitbase library (no fixed tree: look at them)"}
            show_diff(name, a, b, sys.stdout)
        if None in why and name in sent and sent.get(name) != new_sent.get(name):
            why = {"the test sent other lines (it answers what an engine printed)"}
        kind = "unexplained" if None in why else "; ".join(sorted(why))
        kinds[kind] = kinds.get(kind, 0) + 1
        if None in why or args.verbose:
            show_diff(name, a, b, sys.stdout)
        print("%-60s DIFFERS, %d lines%s: %s" % (name, len(diff), " (clock-decided: masked)" if clocked else "", kind))
    print("%d of %d recorded sessions differ (%d clock-decided, compared masked)" % (
        differing, len(set(old) | set(new)), clocked_count))
    for kind, n in sorted(kinds.items()):
        print("%4d %s" % (n, kind))
    return kinds.get("unexplained", 0)


# The e2e files --record runs by default: not those that drive GUIs, wine or whole games.
E2E_LEFT_OUT = ("test_gui", "test_windows", "test_cutechess", "test_uci_games", "test_levels", "test_transcripts")
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")


def record_e2e(args):
    """Runs the e2e files against args.old (a binary) with its build folder args.new, recording into
    args.record; the files' results go to args.record + ".log"."""
    import concurrent.futures
    files = args.only or sorted(f[:-3] for f in os.listdir(E2E)
                                if f.startswith("test_") and f.endswith(".py") and f[:-3] not in E2E_LEFT_OUT)
    env = dict(os.environ, BRENVIK_BIN=os.path.abspath(args.old), BRENVIK_BUILD=os.path.abspath(args.new),
               BRENVIK_TRANSCRIPTS=os.path.abspath(args.record), PYTHONDONTWRITEBYTECODE="1")

    def one(name):
        p = subprocess.run([sys.executable, "-m", "unittest", name], cwd=E2E, env=env, capture_output=True, text=True)
        # "FAIL: test_x (module.Class.test_x) [subtest]": the test's id, as the files are named.
        failed = sorted(set(m.group(1) + (" " + m.group(2) if m.group(2) else "") for m in
                            re.finditer(r"^(?:FAIL|ERROR): \S+ \((\S+)\)(?: (.*))?$", p.stderr, re.M)))
        return name, p.returncode, p.stderr.strip().splitlines()[-1:] if p.stderr.strip() else [], failed

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool, open(args.record + ".log", "w") as log:
        for name, code, last, failed in pool.map(one, files):
            line = "%-28s %s %s" % (name, "passed" if code == 0 else "FAILED", " ".join(last))
            print(line)
            log.write(line + "\n")
            for test in failed:
                log.write("failed %s\n" % test)
    return 0


# The sessions whose transcripts tests/e2e/transcripts holds and test_transcripts checks: no clock
# span, no node limit, one thread.
EXPECTED_SESSIONS = ("xboard.usermove_force_undo_remove", "xboard.setboard_and_results", "xboard.edit_mode",
                     "uci.positions", "uci.multipv", "uci.special_moves", "console.commands")


def expected_path(folder, name):
    return os.path.join(folder, name + ".txt")


def check_expected(binary, folder, out=sys.stdout):
    """Runs the expected sessions against binary; returns the number of lines that differ from
    the transcripts in folder."""
    changed = 0
    for name in EXPECTED_SESSIONS:
        with open(expected_path(folder, name), encoding="latin-1") as f:
            want = f.read().splitlines()
        changed += show_diff(name, want, masked(run(binary, name), name in OPTION_SESSIONS), out)
    return changed


def write_expected(binary, folder):
    os.makedirs(folder, exist_ok=True)
    for name in EXPECTED_SESSIONS:
        with open(expected_path(folder, name), "w", encoding="latin-1") as f:
            f.write("".join(l + "\n" for l in masked(run(binary, name), name in OPTION_SESSIONS)))
        print("wrote", expected_path(folder, name))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("old", nargs="?", help="the old binary (with --e2e: its folder of recorded transcripts)")
    p.add_argument("new", nargs="?", help="the new binary (with --e2e: its folder)")
    p.add_argument("--only", nargs="+", metavar="NAME", help="only these sessions")
    p.add_argument("--save", metavar="DIR", help="write each transcript, raw and masked, to DIR/old and DIR/new")
    p.add_argument("--e2e", action="store_true", help="compare folders the e2e suite recorded")
    p.add_argument("--same", metavar="DIR", help="with --e2e: a second recording of the old binary")
    p.add_argument("--same-new", metavar="DIR", help="with --e2e: a second recording of the new binary")
    p.add_argument("--verbose", action="store_true", help="with --e2e: name the files that are the same too")
    p.add_argument("--list", action="store_true", help="name the sessions and stop")
    p.add_argument("--record", metavar="DIR", help="run the e2e files (--only: these) with OLD as the binary and "
                   "NEW as its build folder (for the tools), recording every engine's output into DIR")
    p.add_argument("--jobs", type=int, default=4, help="with --record: e2e files at once (default 4)")
    p.add_argument("--write-expected", metavar="DIR", help="write the transcripts of OLD (the one binary named) "
                   "that tests/e2e/test_transcripts.py checks into DIR (tests/e2e/transcripts), after a change on purpose")
    args = p.parse_args()
    if args.list:
        print("\n".join(SESSIONS))
        return 0
    if args.write_expected:
        write_expected(os.path.abspath(args.old), args.write_expected)
        return 0
    if not args.e2e and not args.list:
        if not (args.old and args.new):
            p.error("name the old and the new binary")
        args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    if args.record:
        return record_e2e(args)
    return 1 if (compare_recorded(args) if args.e2e else compare_binaries(args)) else 0


if __name__ == "__main__":
    sys.exit(main())
