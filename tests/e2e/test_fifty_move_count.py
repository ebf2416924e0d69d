"""The half-move clock of a set-up position counts towards the fifty-move rule as plies played do:
in the search's draw test, in the bitbase scores and in the result lines, over UCI and xboard.

The position is king and queen against king and rook, White to move: a won ending (mate in 14
moves by the library's files) that the rule draws once the count leaves it too few plies."""
import os
import re
import subprocess
import tempfile
import unittest

from harness import BUILD, Engine, run_session

KQKR = "8/8/8/4k3/8/8/3QK3/7r w - - %s"
DEPTH = 8
EGBB = os.path.join(BUILD, "egbb")
BBGEN = os.path.join(BUILD, "bitbases", "gen", "bbgen")
XBOARD_MATE = 100000
RULE_DRAWN_TOP = 64  # the highest score of a win the rule draws
UCI_SCORE = re.compile(r"^info depth \d+ .*\bscore (cp|mate) (-?\d+)")
XBOARD_THINKING = re.compile(r"^\d+ (-?\d+) \d+ \d+ ")


def uci_score(counts, moves="", path=None):
    """The last score of a fixed-depth search, as ("cp", n) or ("mate", moves)."""
    engine = Engine()
    try:
        for line in ["uci"] + (["setoption name Bitbase Path value " + path] if path else []) + [
                "isready", "position fen " + KQKR % counts + (" moves " + moves if moves else ""),
                "go depth %d" % DEPTH]:
            engine.send(line)
        engine.expect_prefix("bestmove ", timeout=120)
        scores = [m.groups() for m in map(UCI_SCORE.match, engine.seen) if m]
        assert scores, "no score lines: %r" % engine.seen[-10:]
        return scores[-1][0], int(scores[-1][1])
    finally:
        engine.send("quit")
        engine.close()


def xboard_score(counts, moves="", path=None):
    """The same over xboard: setboard, the moves in force mode, then the engine thinks."""
    folder = tempfile.TemporaryDirectory()
    with open(os.path.join(folder.name, "brenvik.ini"), "w") as f:
        f.write("ownbook off\n" + ("path %s\n" % path if path else ""))
    engine = Engine(cwd=folder.name)
    try:
        for line in ["xboard", "protover 2", "new", "force", "post", "setboard " + KQKR % counts] + moves.split() + [
                "sd %d" % DEPTH, "go"]:
            engine.send(line)
        engine.expect_prefix("move ", timeout=120)
        scores = [int(m.group(1)) for m in map(XBOARD_THINKING.match, engine.seen) if m]
        assert scores, "no thinking lines: %r" % engine.seen[-10:]
        s = scores[-1]
        if abs(s) > XBOARD_MATE:
            return "mate", s - XBOARD_MATE if s > 0 else s + XBOARD_MATE
        return "cp", s
    finally:
        engine.send("quit")
        engine.close()
        folder.cleanup()


PROTOCOLS = [("uci", uci_score), ("xboard", xboard_score)]


class HalfMoveClockInTheSearch(unittest.TestCase):
    """No bitbases: the queen's material edge while the rule leaves room, a draw once the next
    plies reach the hundredth without a capture or pawn move."""

    def test_scores_over_the_count(self):
        # (counts, moves, wanted): "edge" a score of a queen against a rook for the side that
        # has the queen, 0 the rule's draw.
        cases = [
            ("0 1", "", "edge"),
            ("98 1", "", 0),
            ("99 1", "", 0),
            ("100 1", "", 0),
            ("101 1", "", 0),
            ("99999999999 1", "", 0),
            # Counts that are no plain number read as none played.
            ("-1 1", "", "edge"),
            ("x 1", "", "edge"),
            # Plies played after the set-up add to its count; a capture starts it again.
            ("96 1", "d2c2 h1g1", 0),
            ("100 1", "d2d3 h1h3 d3h3", "edge"),
        ]
        for protocol, score in PROTOCOLS:
            for counts, moves, wanted in cases:
                with self.subTest(protocol=protocol, counts=counts, moves=moves):
                    kind, value = score(counts, moves)
                    self.assertEqual(kind, "cp")
                    if wanted == "edge":
                        # After the capture Black is to move, the queen's side White.
                        self.assertGreater(-value if len(moves.split()) % 2 else value, 300)
                    else:
                        self.assertEqual(value, wanted)


class HalfMoveClockInTheResultLines(unittest.TestCase):
    """xboard's result line after each move follows the count the GUI sent, however large, and a
    mate outranks it."""

    def test_result_lines(self):
        draw = "1/2-1/2 {Draw by 50 move rule}"
        # (FEN, moves after the set-up, result lines wanted in order)
        cases = [
            (KQKR % "0 1", ["d2c2"], []),
            (KQKR % "98 1", ["d2c2", "h1g1"], [draw]),
            (KQKR % "99 1", ["d2c2"], [draw]),
            (KQKR % "99999999999 1", ["d2c2"], [draw]),
            (KQKR % "x 1", ["d2c2"], []),
            # Twice the same shuffle: the repetition is found from the set-up's record on.
            (KQKR % "95 1", ["d2c2", "h1g1", "c2d2", "g1h1"] * 2,
             [draw] * 3 + ["1/2-1/2 {Draw by repetition}"]),
            ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 150 90", ["a1a8"], ["1-0 {White mates}"]),
        ]
        for fen, moves, wanted in cases:
            with self.subTest(fen=fen, moves=len(moves)):
                code, out = run_session(["xboard", "protover 2", "new", "force", "setboard " + fen] + moves +
                                        ["ping 1", "quit"])
                lines = out.decode("latin-1").splitlines()
                self.assertEqual(code, 0)
                self.assertIn("pong 1", lines)
                self.assertFalse([l for l in lines if l.startswith(("Illegal", "Error", "tellusererror"))], lines)
                self.assertEqual([l for l in lines if re.match(r"^(1-0|0-1|1/2-1/2) ", l)], wanted)

    def test_engine_moves_from_a_count_past_the_rule(self):
        # A GUI that sends only the current FEN, its count already 100: the engine plays a legal
        # move and the draw is announced after it.
        code, out = run_session(["xboard", "protover 2", "new", "force", "setboard " + KQKR % "100 80", "sd 4", "go",
                                 "ping 1", "quit"])
        lines = out.decode("latin-1").splitlines()
        self.assertEqual(code, 0)
        moves = [l for l in lines if l.startswith("move ")]
        self.assertEqual(len(moves), 1, lines)
        self.assertRegex(moves[0], r"^move (d2|e2)[a-h][1-8]$")
        self.assertIn("1/2-1/2 {Draw by 50 move rule}", lines)


class HalfMoveClockInTheBitbaseScores(unittest.TestCase):
    """With the library: mate 14 while the count leaves room, never a mate once the rule draws
    it, with the endgame's fifty-move file (made here) and without one (the build's files)."""

    @classmethod
    def setUpClass(cls):
        names = ["egbbso.so", "kqkr.bvk", "kqk.bvk", "krk.bvk"]
        if not all(os.path.exists(os.path.join(EGBB, n)) for n in names) or not os.path.exists(BBGEN):
            raise unittest.SkipTest("bitbase library, its 3- and 4-men files or bbgen not made in " + BUILD)
        cls.folder = tempfile.TemporaryDirectory()
        for n in names:
            os.symlink(os.path.join(EGBB, n), os.path.join(cls.folder.name, n))
        made = subprocess.run([BBGEN, "--fifty", "-j", "2", "-o", cls.folder.name, "kqkr"], capture_output=True,
                              text=True, timeout=300)
        if made.returncode != 0:
            raise AssertionError(made.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_scores_over_the_count(self):
        for files, path in [("fifty-move file", self.folder.name + "/"), ("no fifty-move file", EGBB + "/")]:
            for protocol, score in PROTOCOLS:
                for counts in ("0 1", "98 1", "99 1", "100 1", "101 1"):
                    with self.subTest(files=files, protocol=protocol, counts=counts):
                        kind, value = score(counts, path=path)
                        if counts == "0 1":
                            self.assertEqual((kind, value), ("mate", 14))
                        else:
                            self.assertEqual(kind, "cp")
                            self.assertTrue(0 <= value <= RULE_DRAWN_TOP, value)


if __name__ == "__main__":
    unittest.main()
