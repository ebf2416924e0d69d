"""Analysis as GUIs do it, over the real binary: the position after refused input, the legality of
every move and line the engine prints, the info lines and the search limits. One table of cases.

A script is a list of steps:
  "line"                  send the line
  ("wait", regex)         read until a line matches
  ("search", base, check) read to the bestmove of the search just started; base is the position
                          command searched ("startpos moves d2d4"); every printed pv, the
                          bestmove and its ponder move must be legal there (a second engine plays
                          them), then check(lines, took) runs on the lines of the search
  ("count", regex, n)     the lines since the script began that match regex number n
Every session starts with "uci" and "isready".
"""
import re
import time
import unittest

from harness import Engine

BESTMOVE = re.compile(r"^bestmove (\S+)( ponder (\S+))?$")

# White has only a king and a rook: e1e3 is no move of it.
ROOK_ENDING = "fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1"


class Checker:
    """A second engine that says whether moves can be played from a position."""

    def __init__(self):
        self.engine = Engine()
        self.engine.send("uci")
        self.engine.expect(lambda l: l == "uciok")

    def refused(self, base, moves):
        """The words of moves that the position command refuses (empty when all are legal)."""
        start = len(self.engine.seen)
        self.engine.send("position %s %s %s" % (base, "" if " moves " in " %s " % base else "moves", moves))
        self.engine.send("isready")
        self.engine.expect(lambda l: l == "readyok")
        return [l for l in self.engine.seen[start:] if l.startswith("info string illegal move")]

    def close(self):
        self.engine.send("quit")
        self.engine.close()


def pv_of(line):
    words = line.split()
    return " ".join(words[words.index("pv") + 1:]) if "pv" in words else ""


def answered(lines):
    m = BESTMOVE.match(lines[-1])
    return m.group(1), m.group(3)


CASES = [
    # A refused move leaves the position before it: the answer is White's, in the rook ending.
    ("refused_move_in_fen_game", [
        "position %s moves e1e3 e8d8" % ROOK_ENDING, "go depth 3", ("search", ROOK_ENDING, None),
        ("count", r"^info string illegal move.* e1e3$", 1)]),
    # ... and Black's answer after d2d4, not a move of the start position.
    ("refused_word_after_a_move", [
        "position startpos moves d2d4 xx e7e5", "go depth 3", ("search", "startpos moves d2d4", None),
        ("count", r"^info string .*xx$", 1)]),
    # The GUI sends the same list again, one move longer: still the position before the refused move.
    ("refused_move_resent", [
        "position startpos moves e2e4 e7e5 e1e3", "position startpos moves e2e4 e7e5 e1e3 g8f6",
        "go depth 2", ("search", "startpos moves e2e4 e7e5", None)]),
    # A refused FEN, broken or of a position no game reaches, keeps the previous position.
    ("broken_fen_keeps_position", [
        "position startpos moves e2e4", "position fen rnbqkbnr/pppppppp/8/8 w", ("wait", r"^info string broken FEN"),
        "go depth 2", ("search", "startpos moves e2e4", None)]),
    ("illegal_fen_keeps_position", [
        "position startpos moves g1f3", "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", ("wait", r"^info string illegal position"),
        "go depth 2", ("search", "startpos moves g1f3", None)]),
    # searchmoves naming no legal move: the answer is still a legal move of the position.
    ("searchmoves_all_refused", [
        "position startpos moves e2e4", "go depth 2 searchmoves e2e4 a1a8", ("search", "startpos moves e2e4", None)]),
    # A fixed move time is used, less a small margin.
    ("movetime_used", [
        "position startpos", "go movetime 1000",
        ("search", "startpos", lambda test, lines, took: test.assertTrue(0.93 <= took <= 1.04, took))]),
]


class UciAnalysis(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.checker = Checker()

    @classmethod
    def tearDownClass(cls):
        cls.checker.close()

    def assert_legal(self, name, base, line):
        if line:
            self.assertEqual(self.checker.refused(base, line), [], "%s: %s" % (name, line))

    def run_script(self, name, script):
        engine = Engine()
        try:
            engine.send("uci")
            engine.send("isready")
            engine.expect(lambda l: l == "readyok", timeout=60)
            begin = len(engine.seen)
            sent = time.monotonic()
            for step in script:
                if isinstance(step, str):
                    engine.send(step)
                    sent = time.monotonic()
                elif step[0] == "wait":
                    engine.expect(lambda l: re.search(step[1], l), timeout=60)
                elif step[0] == "search":
                    start = len(engine.seen)
                    engine.expect(lambda l: BESTMOVE.match(l), timeout=60)
                    took = time.monotonic() - sent
                    lines = engine.seen[start:]
                    for line in lines:
                        if line.startswith("info") and " pv " in line:
                            self.assert_legal(name, step[1], pv_of(line))
                    move, reply = answered(lines)
                    self.assert_legal(name, step[1], move + (" " + reply if reply else ""))
                    if step[2]:
                        step[2](self, lines, took)
                elif step[0] == "count":
                    seen = [l for l in engine.seen[begin:] if re.search(step[1], l)]
                    self.assertEqual(len(seen), step[2], "%s: %r" % (name, seen))
        finally:
            engine.send("quit")
            self.assertEqual(engine.close(), 0, name)

    def test_sessions(self):
        for name, script in CASES:
            with self.subTest(name):
                self.run_script(name, script)


# xboard: a refused move or board changes nothing, and is reported once.
XBOARD_CASES = [
    ("refused_move", ["new", "force", "e2e4", "e1e3", "e7e5"], "startpos moves e2e4 e7e5", r"^Illegal move: e1e3$"),
    ("refused_board", ["new", "force", "d2d4", "setboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"], "startpos moves d2d4",
     r"^tellusererror Illegal position$"),
]


class XboardRefusedInput(unittest.TestCase):
    def test_position_kept(self):
        checker = Checker()
        try:
            for name, lines, base, report in XBOARD_CASES:
                with self.subTest(name):
                    engine = Engine()
                    for line in ["xboard", "protover 2", "post"] + lines + ["sd 3", "go"]:
                        engine.send(line)
                    move = engine.expect(lambda l: l.startswith("move "), timeout=60).split()[1]
                    engine.send("quit")
                    self.assertEqual(engine.close(), 0)
                    self.assertEqual(len([l for l in engine.seen if re.search(report, l)]), 1, engine.seen)
                    self.assertEqual(checker.refused(base, move), [], (name, move))
                    for line in engine.seen:
                        m = re.match(r"^\d+ -?\d+ \d+ \d+ (.*)$", line)
                        if m:
                            self.assertEqual(checker.refused(base, m.group(1).strip()), [], (name, line))
        finally:
            checker.close()


if __name__ == "__main__":
    unittest.main()
