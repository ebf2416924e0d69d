"""The Windows program under wine, driven as GUIs drive it: one table of scripted sessions.

Runs when BRENVIK_WINDOWS_EXE names brenvik.exe (scripts/test.sh sets it after the cross-build,
with a private WINEPREFIX); skips otherwise. BRENVIK_WINE is the wine command (default "wine").
The Linux program (BRENVIK_BIN) is the reference for legal moves and search depths.

A case is (name, input, arguments, script). Input is how standard input reaches the program:
"pipe" (a GUI's pipe), "file" (every line of the script written to a file read to its end), or
"console" (a terminal, so that wine gives the program a console). The other inputs are pipes to a
copy of the program started from another folder, with a bitbase library beside it: a stand-in
built here that names the folder it is given ("stand-in in egbb/", "stand-in beside": in the
program's own folder), none ("no library"), or the cross-built one that BRENVIK_WINDOWS_EGBB names
("built library in egbb/"), that library with the Linux build's file of king, bishop and knight
against king ("built library and files in egbb/"). A script runs through harness.Session: "line"
is sent (typed and entered on a console), ("wait", regex[, s]) reads until a line matches (within
s seconds, default 60), ("took", lo, hi) the matched line came lo..hi seconds after the last line
sent, ("gone", regex) syncs and no line read so far may match, ("sleep", s). Steps of its own:
  ("clock",)                 times and depths count from the matched line (in place of the last
                            line sent; for a file, from the start)
  ("depth", n)              the deepest thinking line since the last line sent is at least n plies
  ("alongside", lines)      start the Linux program on these UCI lines, to run beside the next
                            search under the same load
  ("like_linux",)           the deepest line since the last line sent is at most 2 plies short of
                            the Linux program's deepest line
  ("legal", moves[, fen])   the move of the matched line is legal after these moves from the start
                            (or the FEN)
  ("seen", regex)           a line since the last line sent matches
  ("close",)                close the input; the program must end within 10 s
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import tty
import unittest

from harness import BIN, BUILD, SIGNATURE, Engine, Program, Session

EXE = os.environ.get("BRENVIK_WINDOWS_EXE", "")
WINE = os.environ.get("BRENVIK_WINE", "wine")
EGBB = os.environ.get("BRENVIK_WINDOWS_EGBB", "")
MINGW = shutil.which("x86_64-w64-mingw32-gcc-posix") or shutil.which("x86_64-w64-mingw32-gcc")
# Both entry points; it answers no position, and names the folder it is to read.
STAND_IN = """
#include <stdio.h>
__declspec(dllexport) void load_egbb_5men(const char* path, int cache, int type) {
    (void)cache; (void)type;
    printf("stand-in library reads %s\\n", path);
    fflush(stdout);
}
__declspec(dllexport) int probe_egbb_5men(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
    (void)a; (void)b; (void)c; (void)d; (void)e; (void)f; (void)g; (void)h; (void)i;
    return 99999;
}
"""
# Where each layout puts which library, in the program's folder.
LIBRARIES = {"stand-in in egbb/": ("egbb", "stand-in"), "stand-in beside": ("", "stand-in"),
             "no library": (None, None), "built library in egbb/": ("egbb", "built"),
             "built library and files in egbb/": ("egbb", "built+files")}
BITBASE_FILES = [os.path.join(BUILD, "egbb", "kbnk.bvk")]

MOVE = r"^move [a-h][1-8][a-h][1-8][qrbn]? ?$"
BESTMOVE = r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( |$)"
THINKING = r"^\d+ -?\d+ \d+ \d+ "
INFO_DEPTH = r"^info depth \d+ "
UCI_START = ["uci", ("wait", r"^uciok$"), "isready", ("wait", r"^readyok$")]
XBOARD_START = ["xboard", "protover 2", ("wait", r"feature .*done=1"), "new", "post"]
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
MOVETIME = ["position startpos", "go movetime 1000"]
KBNK = "8/8/8/3k4/8/8/8/KBN5 w - - 0 1"

CASES = [
    # The same tree as the Linux program: perft counts and the bench signature.
    ("perft_5", "pipe", [], ["perft 5", ("wait", r"^5:\s+\d+\s+4865609\s*$")]),
    ("perft_castling_en_passant_promotion", "pipe", [],
        ["perft 4 " + KIWIPETE, ("wait", r"^4:\s+\d+\s+4085603\s*$")]),
    ("bench_signature", "pipe", ["bench"], [("wait", r"^%d nodes \d+ nps\s*$" % SIGNATURE, 180)]),
    # With no input waiting the search runs to its limit, and the move is legal.
    ("xboard_st_1", "pipe", [],
        XBOARD_START + ["st 1", "go", ("wait", MOVE), ("took", 0.6, 4), ("depth", 8), ("legal", [])]),
    ("uci_movetime_1000", "pipe", [],
        UCI_START + [("alongside", MOVETIME)] + MOVETIME + [("wait", BESTMOVE), ("took", 0.8, 4), ("like_linux",),
                                                            ("legal", [])]),
    ("uci_four_threads", "pipe", [],
        UCI_START + ["setoption name Threads value 4", "isready", ("wait", r"^readyok$")] + MOVETIME +
        [("wait", BESTMOVE), ("took", 0.8, 4), ("depth", 8), ("legal", [])]),
    ("xboard_reply_to_a_move", "pipe", [],
        XBOARD_START + ["st 1", "e2e4", ("wait", MOVE), ("took", 0.6, 4), ("legal", ["e2e4"])]),
    # Input is seen at the next poll: the search stops then, not before.
    ("xboard_move_now", "pipe", [],
        XBOARD_START + ["st 30", "go", ("sleep", 2), "?", ("wait", MOVE), ("took", 0, 1.5), ("legal", [])]),
    ("uci_stop_after_infinite", "pipe", [],
        UCI_START + ["position startpos", "go infinite", ("sleep", 2), ("depth", 10), "stop", ("wait", BESTMOVE),
                     ("took", 0, 1.5), ("legal", [])]),
    ("uci_ponder_then_stop", "pipe", [],
        UCI_START + ["position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000", ("sleep", 2),
                     ("depth", 10), "stop", ("wait", BESTMOVE), ("took", 0, 1.5), ("legal", ["e2e4", "e7e5"])]),
    ("xboard_analysis_follows_moves", "pipe", [],
        XBOARD_START + ["analyze", ("sleep", 2), ("depth", 10), "e2e4", ("wait", THINKING + r"[a-h][78]", 5),
                        ("took", 0, 1.5), "exit", "ping 3", ("wait", r"^pong 3$", 5)]),
    ("lines_in_one_write", "pipe", [],
        XBOARD_START + ["st 30\ngo\nping 4", ("wait", MOVE, 10), ("took", 0, 1.5), ("wait", r"^pong 4$", 5)]),
    ("end_of_input_while_searching", "pipe", [], XBOARD_START + ["st 30", "go", ("sleep", 1), ("close",)]),
    # Commands from a file: its end is no waiting input, so the search runs to its limit.
    ("file_st_1", "file", [],
        ["xboard", "new", "post", "st 1", "go", ("wait", r"^# limits "), ("clock",), ("wait", MOVE),
         ("took", 0.6, 4), ("depth", 8), ("legal", [])]),
    # The bitbase library is found beside the program, whatever the working folder, and reads
    # its files from there.
    ("library_in_egbb_beside", "stand-in in egbb/", [],
        ["xboard", ("wait", r"^stand-in library reads .*\\program\\egbb/$", 10), ("gone", r"EgbbProbe")]),
    ("library_in_the_program_folder", "stand-in beside", [],
        ["xboard", ("wait", r"^stand-in library reads .*\\program\\$", 10), ("gone", r"EgbbProbe")]),
    ("no_library", "no library", [], ["xboard", ("wait", r"^EgbbProbe not Loaded!$", 10)]),
    ("built_library_in_egbb_beside", "built library in egbb/", [],
        ["xboard", ("gone", r"EgbbProbe not Loaded")]),
    # Mate in 30 moves, far beyond a search of a second: only the file's distance gives the score.
    ("built_library_reads_its_files", "built library and files in egbb/", [],
        XBOARD_START + ["force", "setboard " + KBNK, "st 1", "go", ("wait", MOVE), ("seen", r"^\d+ 100030 "),
                        ("legal", [], KBNK)]),
    # A console: typed lines as a user types them.
    ("console_st_1_then_move_now", "console", [],
        ["xboard", "new", "st 1", "go", ("wait", r"^# limits "), ("clock",), ("wait", MOVE), ("took", 0.6, 4),
         "st 30", "go", ("sleep", 2), "?", ("wait", MOVE), ("took", 0, 1.5)]),
]


def wine_environment():
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    # No installer dialog for .NET or the HTML engine, whatever the prefix holds.
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    return env


def strip_console(text):
    """The text of a wine console on a terminal: cursor moves over blanks become blanks."""
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    return re.sub(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07)", "", text).replace("\r", "")


class WineProgram(Program):
    """brenvik.exe under wine; its output lines with the time each arrived."""

    def __init__(self, how, args, cwd, file_lines=(), exe=EXE):
        super().__init__()
        self.master = None
        self.stdin = None
        command = [WINE, exe, *args]
        env = wine_environment()
        # Wine's own complaints, shown when a case fails.
        self.errors = open(os.path.join(cwd, "wine-errors.txt"), "w+")
        if how == "pipe" or how in LIBRARIES:
            self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=self.errors, cwd=cwd, env=env)
            self.stdin = self.proc.stdin
            threading.Thread(target=self._read_pipe, daemon=True).start()
        elif how == "file":
            path = os.path.join(cwd, "input.txt")
            with open(path, "w") as f:
                f.write("".join(line + "\n" for line in file_lines))
            with open(path, "rb") as f:
                self.proc = subprocess.Popen(command, stdin=f, stdout=subprocess.PIPE,
                                             stderr=self.errors, cwd=cwd, env=env)
            threading.Thread(target=self._read_pipe, daemon=True).start()
        else:
            self.master, slave = os.openpty()
            tty.setraw(slave)  # Enter reaches wine as the carriage return a console expects
            self.proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=self.errors,
                                         cwd=cwd, env=env)
            os.close(slave)
            threading.Thread(target=self._read_console, daemon=True).start()
        self.start = time.monotonic()

    def _read_pipe(self):
        for raw in self.proc.stdout:
            self.lines.put((time.monotonic(), raw.decode("latin-1").rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))

    def _read_console(self):
        pending = b""
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                data = b""
            if not data:
                break
            pending += data
            *complete, pending = pending.split(b"\n")
            for raw in complete:
                self.lines.put((time.monotonic(), strip_console(raw.decode("latin-1")).strip()))
        self.lines.put((time.monotonic(), None))

    def ended_message(self):
        self.errors.seek(0)
        return "output ended (exit %s); last lines %r; wine said %r" % (self.proc.poll(), self.seen[-15:],
                                                                       self.errors.read()[-2000:])

    def send(self, line):
        if self.master is not None:
            os.write(self.master, line.encode("latin-1") + b"\r")
        elif self.stdin is not None:
            self.stdin.write((line + "\n").encode("latin-1"))
            self.stdin.flush()
        # else: the input is a file that holds every line already

    def close_input(self):
        if self.stdin is not None:
            self.stdin.close()

    def stop(self):
        try:
            if self.stdin is not None and not self.stdin.closed:
                self.send("quit")
                self.stdin.close()
            elif self.master is not None:
                self.send("quit")
            self.proc.wait(timeout=15)
        except (OSError, subprocess.TimeoutExpired):
            pass
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            if self.proc.stdout is not None:
                self.proc.stdout.close()
            if self.master is not None:
                os.close(self.master)
            self.errors.close()


def clock(session):
    session.since, session.sent_index = session.matched[0], len(session.program.seen)


def alongside(session, lines):
    session.reference = {}
    session.linux = threading.Thread(target=lambda: session.reference.update(depth=linux_deepest(lines)))
    session.linux.start()


def deepest_since_sent(session):
    session.program.drain()
    seen = session.program.seen[session.sent_index:]
    depths = [int(l.split()[0]) for l in seen if re.match(THINKING, l)]
    depths += [int(l.split()[2]) for l in seen if re.match(INFO_DEPTH, l)]
    return max(depths, default=0)


def depth(session, want):
    deepest = deepest_since_sent(session)
    session.test.assertGreaterEqual(deepest, want, "%s: searched %d plies, at least %d wanted"
                                    % (session.name, deepest, want))


def like_linux(session):
    deepest = deepest_since_sent(session)
    session.linux.join()
    want = session.reference.get("depth", 99) - 2
    session.test.assertGreaterEqual(deepest, want, "%s: searched %d plies, at least %d wanted"
                                    % (session.name, deepest, want))


def legal(session, moves, *fen):
    move = session.matched[1].split()[1]
    session.test.assertEqual(illegal_to_linux(moves, move, *fen), "", "%s: %s" % (session.name, move))


def seen_since_sent(session, regex):
    seen = session.program.seen[session.sent_index:]
    session.test.assertTrue([l for l in seen if re.search(regex, l)],
                            "%s: no line matching %r in %r" % (session.name, regex, seen[-15:]))


def close(session):
    session.program.close_input()
    session.program.proc.wait(timeout=10)


def linux_deepest(lines):
    """The deepest "info depth" line of the Linux program for these UCI lines."""
    engine = Engine()
    try:
        engine.send("uci")
        engine.expect(lambda l: l == "uciok")
        for line in lines:
            engine.send(line)
        engine.expect_prefix("bestmove", timeout=60)
        return max(int(l.split()[2]) for l in engine.seen if re.match(INFO_DEPTH, l))
    finally:
        engine.send("quit")
        engine.close()
        engine.proc.stdout.close()


def illegal_to_linux(moves, move, fen=None):
    """The Linux program's answer when told the move after these moves (from the FEN, or the start);
    "" when it takes it."""
    engine = Engine()
    try:
        for line in ["xboard", "new", "force", *(["setboard " + fen] if fen else []), *moves, move, "ping 1"]:
            engine.send(line)
        engine.expect(lambda l: l == "pong 1")
        return " ".join(l for l in engine.seen if l.startswith(("Illegal", "Error")))
    finally:
        engine.send("quit")
        engine.close()
        engine.proc.stdout.close()


STEPS = {"clock": clock, "alongside": alongside, "depth": depth, "like_linux": like_linux, "legal": legal,
         "seen": seen_since_sent, "close": close}


@unittest.skipUnless(EXE, "BRENVIK_WINDOWS_EXE is not set: the Windows program is not tried")
class WindowsProgramUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which(WINE) is None:
            raise unittest.SkipTest("%s is not installed: the Windows program is not tried" % WINE)
        if not os.path.isfile(EXE):
            raise AssertionError("BRENVIK_WINDOWS_EXE names no file: %s" % EXE)
        if not os.path.isfile(BIN):
            raise AssertionError("the Linux program (BRENVIK_BIN) is needed as the reference: %s" % BIN)

    def program_with_library(self, tmp, how):
        """A copy of the program in tmp/program with the library where the layout puts it."""
        folder = os.path.join(tmp, "program")
        os.makedirs(folder)
        exe = os.path.join(folder, "brenvik.exe")
        shutil.copy(EXE, exe)
        where, which = LIBRARIES[how]
        if where is None:
            return exe
        os.makedirs(os.path.join(folder, where), exist_ok=True)
        target = os.path.join(folder, where, "egbbdll.dll")
        if which.startswith("built"):
            if not EGBB:
                self.skipTest("BRENVIK_WINDOWS_EGBB is not set: no cross-built bitbase library to try")
            shutil.copy(EGBB, target)
            for file in BITBASE_FILES if which == "built+files" else []:
                if not os.path.isfile(file):
                    self.skipTest("the Linux build has made no bitbase file %s" % file)
                os.symlink(file, os.path.join(folder, where, os.path.basename(file)))
        else:
            if not MINGW:
                self.skipTest("no MinGW compiler to build the stand-in library")
            source = os.path.join(tmp, "stand_in.c")
            with open(source, "w") as f:
                f.write(STAND_IN)
            subprocess.run([MINGW, "-shared", "-o", target, source], check=True)
        return exe

    def run_case(self, name, how, args, script):
        with tempfile.TemporaryDirectory() as tmp:
            cwd = os.path.join(tmp, "work")
            os.makedirs(cwd)
            exe = self.program_with_library(tmp, how) if how in LIBRARIES else EXE
            sent_lines = [s for s in script if isinstance(s, str)]
            program = WineProgram(how, args, cwd, sent_lines if how == "file" else (), exe)
            session = Session(self, name, program, STEPS)
            session.since = program.start
            try:
                session.run(script)
            finally:
                program.stop()

    def test_sessions(self):
        for name, how, args, script in CASES:
            with self.subTest(name):
                began = time.monotonic()
                self.run_case(name, how, args, script)
                print("%s: %.1f s" % (name, time.monotonic() - began))


if __name__ == "__main__":
    unittest.main()
