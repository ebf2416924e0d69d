"""Scripted UCI sessions against the real binary, one table of cases.

Every session starts with "uci" as the first line at the console. A script runs through
harness.Session: "line" is sent, ("wait", regex) reads until a line matches, ("took", lo, hi) the
line waited for came lo..hi seconds after the last line sent, ("quiet", regex) sends isready and
no line read to the readyok may match, ("sleep", seconds) lets the engine run. Steps of its own:
  ("last_depth", n)        read to the bestmove; the last info line before it shows depth n
  ("loaded", regex)        a line of the first isready, where the engine loads what brenvik.ini names
A case may name a set-up of its folder (books, brenvik.ini) made before the engine starts. After the
console's prompt, every line of every session must be a UCI line.
"""
import os
import re
import struct
import tempfile
import time
import unittest

from harness import Engine, run_script
from test_book_xboard import make_books

BESTMOVE = r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$"
UCI_LINE = r"^(id (name|author) |option name |uciok$|readyok$|info |bestmove )"
INFO = (r"^info depth \d+ seldepth \d+ score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? nodes \d+ nps \d+ "
        r"hashfull \d+ time \d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+$")

# White's only legal move is castling short: the king stays on g1, the rook goes h1-f1.
ONLY_CASTLE = "k4r2/8/8/8/8/7p/7P/6KR w %s - 0 1"
# Chess960: kings on e1/e8, rooks on b and g; both castlings are open to both sides.
CHESS960 = "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w %s - 0 1"
# Castled both ways, the kings step onto the squares only castling frees.
CHESS960_MOVES = "moves e1g1 e8b8 g1h1 c8b8"
# White mates only by castling short.
CASTLE_MATE = "position fen 8/8/7B/5N2/8/2N2k1P/8/4K2R w K - 0 1"
# Black to move and stalemated; White to move mates in one (f1f8).
STALEMATE = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
MATE_IN_ONE = "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1"

# A Polyglot book of one entry: the start position (its key in the format) and e2e4.
BOOK = struct.pack(">QHHI", 0x463B96181691FC9C, (4 << 6 | 1 << 9) | (4 | 3 << 3), 1, 0)


def ini(text):
    def write(folder):
        with open(os.path.join(folder, "brenvik.ini"), "w") as f:
            f.write(text)
    return write


# Rebel books (no tournament book) and a bitbase folder without the library, named in brenvik.ini.
def rebel_books(folder):
    make_books(folder, ["e2e4 e7e5 g1f3"])

CASES = [
    ("handshake_and_options", [
        ("wait", r"^id name Brenvik"), ("wait", r"^option name Hash type spin default 32 min 1 max 4095$"),
        ("wait", r"^option name UCI_Chess960 type check default false$"),
        ("wait", r"^option name Threads type spin default 1 min 1 max 256$"), ("wait", r"^uciok$"),
        "setoption name Hash value 16", "setoption name hash value 99999", "setoption name Threads value 4",
        "setoption name Clear Hash", "setoption name ponder value TRUE", ("quiet", r"info string"),
        "setoption name Hash value lots", ("wait", r"^info string .*Hash lots"),
        "setoption name UCI_Chess960 value maybe", ("wait", r"^info string .*maybe"),
        "setoption name No Such Thing value 1", ("wait", r"^info string unknown option: No Such Thing$"),
        "ucinewgame", "isready", ("wait", r"^readyok$")]),
    ("isready_while_searching", [
        "position startpos", "go infinite", ("wait", INFO), "isready", ("wait", r"^readyok$"),
        ("quiet", r"^bestmove"), "stop", ("wait", BESTMOVE)]),
    # Helper threads search beside the main one: every stop, ponderhit and new game reaches them
    # all, the node count sums them, and the option shows the count now set.
    ("four_threads", [
        ("wait", r"^option name Threads type spin default 2 min 1 max 256$"),
        "setoption name Threads value 4", "uci", ("wait", r"^option name Threads type spin default 4 min 1 max 256$"),
        "position startpos", "go depth 9", ("last_depth", 9),
        "go infinite", ("sleep", 0.3), "stop", ("wait", BESTMOVE),
        "setoption name Ponder value true", "position startpos moves e2e4 e7e5", "go ponder", ("sleep", 0.2),
        "ponderhit", ("sleep", 0.2), "stop", ("wait", BESTMOVE),
        "go ponder", ("sleep", 0.2), "ucinewgame", ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"),
        "position startpos moves d2d4", "go movetime 300", ("wait", BESTMOVE), ("took", 0.2, 0.6),
        "go nodes 200000", ("wait", BESTMOVE), "setoption name Threads value 1", "go depth 5", ("last_depth", 5)],
        ini("threads 2\n")),
    ("go_depth_5", ["position startpos moves e2e4", "go depth 5", ("last_depth", 5)]),
    ("go_movetime_500", ["position startpos", "go movetime 500", ("wait", BESTMOVE), ("took", 0.4, 0.7)]),
    ("go_infinite_then_stop", [
        "position startpos moves d2d4", "go infinite", ("sleep", 0.5), ("quiet", r"^bestmove"), "stop",
        ("wait", BESTMOVE)]),
    ("ponder_ponderhit_stop", [
        "setoption name Ponder value true", "position startpos moves e2e4 e7e5", "go ponder", ("sleep", 0.3),
        ("quiet", r"^bestmove"), "ponderhit", ("sleep", 0.3), ("quiet", r"^bestmove"), "stop",
        ("wait", BESTMOVE)]),
    # A ponder search that ends by itself still waits for the GUI.
    ("ponder_search_ends_first", [
        MATE_IN_ONE, "go ponder depth 2", ("wait", r"^info .*score mate 1 "), ("sleep", 0.3),
        ("quiet", r"^bestmove"), "ponderhit", ("wait", r"^bestmove f1f8")]),
    ("clock_limits", [
        "position startpos", "go wtime 2000 btime 2000 winc 100 binc 100", ("wait", BESTMOVE), ("took", 0, 1.5),
        "go wtime 0 btime 0", ("wait", BESTMOVE), ("took", 0, 0.5), "go btime -50 wtime -50 movestogo 1",
        ("wait", BESTMOVE), ("took", 0, 0.5), "go nodes 30000", ("wait", BESTMOVE)]),
    # No time but an increment: the move lives on the increment, less the reserve (not at once).
    ("increment_only_clock", [
        "position startpos", "go wtime 0 btime 0 winc 1000 binc 1000", ("wait", BESTMOVE), ("took", 0.3, 1.5),
        "go depth 30 wtime 0 btime 0 winc 1000 binc 1000 movestogo 2", ("wait", BESTMOVE), ("took", 0.3, 1.5)]),
    ("chess960_castling_standard_letters", [
        "setoption name UCI_Chess960 value true", "position fen %s %s" % (CHESS960 % "KQkq", CHESS960_MOVES),
        ("quiet", r"^info string"), "position fen " + ONLY_CASTLE % "K", "go depth 3", ("wait", r"^bestmove g1h1\b")]),
    ("chess960_castling_rook_files", [
        "setoption name UCI_Chess960 value true", "position fen %s %s" % (CHESS960 % "GBgb", CHESS960_MOVES),
        ("quiet", r"^info string"), "position fen " + ONLY_CASTLE % "H", "go depth 3", ("wait", r"^bestmove g1h1\b")]),
    ("standard_castling_as_king_move", [
        CASTLE_MATE, "go depth 3", ("wait", r"^info .*score mate 1 .*pv e1g1$"), ("wait", r"^bestmove e1g1\b")]),
    ("searchmoves", ["position startpos", "go depth 5 searchmoves a2a3 h2h4", ("wait", r"^bestmove (a2a3|h2h4)\b"),
                     "go searchmoves e2e5 g1f3 depth 3", ("wait", r"^info string searchmoves: .*e2e5$"),
                     ("wait", r"^bestmove g1f3\b")]),
    ("book_move", [
        "setoption name Book File value book.bin", "position startpos", "go depth 5",
        ("wait", r"^info string book move$"), ("wait", r"^bestmove e2e4$"),
        "position startpos moves e2e4", "go depth 2", ("wait", BESTMOVE)]),
    # The books' and the bitbase loader's lines come as info strings; no xboard book line.
    ("rebel_book_from_ini", [
        ("wait", r"^option name Rebel Main Book type string default main.bin$"),
        ("loaded", r"^info string Rebel book loaded but tourbook is missed, using only mainbook$"),
        ("loaded", r"^info string EgbbProbe not Loaded!$"),
        "position startpos moves e2e4 e7e5", "go depth 3", ("wait", r"^info string book move$"),
        ("wait", r"^bestmove g1f3$"), "setoption name Rebel Main Book value none.bin", "isready",
        ("wait", r"^info string Missing obliged file mainbook. Rebel book not loaded!$")], rebel_books),
    ("polyglot_book_from_ini", [
        ("wait", r"^option name Book File type string default book.bin$"),
        ("loaded", r"^info string Polyglot book loaded: book.bin, 1 entries$"), "position startpos", "go depth 3",
        ("wait", r"^bestmove e2e4$"), "setoption name Book File value gone.bin", "isready",
        ("wait", r"^info string Polyglot book not loaded: gone.bin is missing$")], ini("polybook book.bin\n")),
    ("missing_bitbase_library", [
        "setoption name OwnBook value false", "setoption name Bitbase Path value ./nowhere/", "isready",
        ("wait", r"^info string EgbbProbe not Loaded!$"), "setoption name Bitbase Cache MB value 8",
        "position fen 8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "go depth 4", ("wait", r"^info string EgbbProbe"),
        ("wait", BESTMOVE)], ini("path ./no-bitbases/\n")),
    # The list stops at the illegal move: White is still to move after 1.e4 e5.
    ("illegal_move_in_list", [
        "position startpos moves e2e4 e7e5 e1e3 g1f3", ("wait", r"^info string .*e1e3"),
        "go depth 3", ("wait", r"^bestmove [a-h][12]")]),
    ("broken_fen_keeps_position", [
        STALEMATE, "position fen 8/8/8/8 w", ("wait", r"^info string broken FEN"),
        "position fen", ("wait", r"^info string broken FEN"), "go depth 3", ("wait", r"^bestmove 0000$")]),
    ("garbage_and_long_lines", [
        "x" * 100000, "position fen " + "p" * 5000, "position startpos moves " + "e2e4 " * 3000,
        "setoption name " + "y" * 3000, "setoption", "go depth x", ("sleep", 0.2), "stop", ("wait", BESTMOVE),
        "stop", "ponderhit", "position", "\t \r", ("quiet", r"^bestmove")]),
]


def last_depth(session, n):
    start = len(session.program.seen)
    session.wait(BESTMOVE)
    infos = [l for l in session.program.seen[start:] if l.startswith("info depth") and " pv " in l]
    session.test.assertTrue(infos and all(re.search(INFO, l) for l in infos), session.name)
    session.test.assertEqual(int(infos[-1].split()[2]), n, session.name)


def loaded(session, regex):
    seen = session.program.seen
    # From the first uciok to the first readyok: the loads of the first isready.
    lines = seen[seen.index("uciok"):seen.index("readyok") + 1]
    session.test.assertTrue([l for l in lines if re.search(regex, l)], (session.name, regex, lines))


START = ["uci", ("wait", r"^uciok$"), "isready", ("wait", r"^readyok$"), "uci"]


class UciSessions(unittest.TestCase):
    def run_script(self, name, script, setup=None):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "book.bin"), "wb") as f:
            f.write(BOOK)
        if setup:
            setup(folder.name)
        engine = Engine(cwd=folder.name)
        run_script(self, name, START + script, engine, steps={"last_depth": last_depth, "loaded": loaded})
        engine.drain(to_end=True)
        prompt = next(i for i, l in enumerate(engine.seen) if l.startswith("brenvik> "))
        self.assertEqual([l for l in engine.seen[prompt + 1:] if not re.search(UCI_LINE, l)], [], name)

    def test_sessions(self):
        for name, script, *setup in CASES:
            with self.subTest(name):
                self.run_script(name, script, *setup)


class UciEndOfInput(unittest.TestCase):
    def test_end_of_input_while_thinking(self):
        engine = Engine()
        engine.send("uci")
        engine.send("position startpos")
        engine.send("go infinite")
        engine.expect(lambda l: re.search(INFO, l))
        closed = time.monotonic()
        self.assertEqual(engine.close(timeout=30), 0)
        self.assertLess(time.monotonic() - closed, 1.0)


def session(lines, done):
    """Sends the lines, reads to the line matching done, quits; answers every line seen."""
    engine = Engine()
    try:
        for line in lines:
            engine.send(line)
        engine.expect(lambda l: re.search(done, l), timeout=120)
    finally:
        engine.send("quit")
        engine.close()
    return engine.seen


class UciMatchesXboard(unittest.TestCase):
    """Both front ends run the same search: at a fixed depth, the same lines, nodes and move."""

    def test_fixed_depth(self):
        for moves in ("", "e2e4 c7c5 g1f3"):
            with self.subTest(moves or "startpos"):
                xb = session(["xboard", "new", "force"] + moves.split() + ["post", "sd 6", "go"], r"^move ")
                uci = session(["uci", "position startpos moves " + moves, "go depth 6"], r"^bestmove ")
                xb_lines = [m.groups() for m in (re.match(r"^(\d+) -?\d+ \d+ (\d+) ", l) for l in xb) if m]
                uci_lines = [m.groups() for m in (re.match(r"^info depth (\d+) seldepth \d+ score \S+ -?\d+ nodes (\d+) ", l)
                                                  for l in uci) if m]
                self.assertTrue(xb_lines)
                self.assertEqual(xb_lines[-1][0], "6")
                self.assertTrue(set(xb_lines) <= set(uci_lines), (xb_lines, uci_lines))
                self.assertEqual(uci[-1].split()[1], xb[-1].split()[1])


if __name__ == "__main__":
    unittest.main()
