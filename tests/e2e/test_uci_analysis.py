"""Analysis as GUIs do it, over the real binary: the position after refused input, the legality of
every move and line the engine prints, the info lines and the search limits. One table of cases.

A script runs through harness.Session: "line" is sent, ("wait", regex) reads until a line
matches, ("count", regex, n) syncs and exactly n lines since the script began match regex. A step
of its own:
  ("search", base, check) read to the bestmove of the search just started; base is the position
                          command searched ("startpos moves d2d4"); every printed pv, currmove,
                          the bestmove and its ponder move must be legal there (a second engine
                          plays them), then check(test, lines, took) runs on the lines of the
                          search; took[i] is the time line i came, in seconds after the go
Every session starts with "uci" and "isready".
"""
import re
import unittest

from harness import Engine, run_script

BESTMOVE = re.compile(r"^bestmove (\S+)( ponder (\S+))?$")
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
INFO = re.compile(r"^info depth (\d+) seldepth (\d+) score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? nodes \d+ "
                  r"nps \d+ hashfull (\d+) time \d+ pv((?: %s)+)$" % MOVE)
LINE = re.compile(r"^info depth (\d+) seldepth \d+ multipv (\d+) score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? "
                  r"nodes \d+ nps \d+ hashfull \d+ time \d+ pv((?: %s)+)$" % MOVE)
CURRMOVE = re.compile(r"^info depth (\d+) currmove (%s) currmovenumber (\d+)$" % MOVE)
END = re.compile(r"^info nodes (\d+) nps \d+ hashfull \d+ time \d+$")
# With this many nodes between two polls of a search of the opening, a node limit is met within one.
POLL_NODES = 16384
# Mate in two: Nf6+ gxf6 Bxf7#.
MATE_IN_TWO = "fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1"
# White's attack on h6 is found after a fail high of the window.
FAILS_HIGH = "fen r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4R w - - 0 1"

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


def check_info_lines(test, lines, took):
    """Every line of the search in its form; none repeats the one before but for its counts."""
    said = None
    for line in lines[:-1]:
        if CURRMOVE.match(line):
            continue
        if END.match(line):
            test.assertEqual(line, lines[-2])
            continue
        m = INFO.match(line)
        test.assertTrue(m, line)
        depth, seldepth, hashfull = int(m.group(1)), int(m.group(2)), int(m.group(5))
        test.assertGreaterEqual(seldepth, depth, line)
        test.assertTrue(0 <= hashfull <= 1000, line)
        test.assertNotEqual((m.group(1), m.group(3), m.group(4), m.group(6)), said, line)
        said = (m.group(1), m.group(3), m.group(4), m.group(6))
    test.assertTrue(END.match(lines[-2]), lines[-2])


def check_bound_lines(test, lines, took):
    check_info_lines(test, lines, took)
    test.assertTrue([l for l in lines if " lowerbound " in l], lines)


def check_currmove(test, lines, took):
    """A search past one second names each root move it starts, numbered from 1 within its depth."""
    named = [(took[i], CURRMOVE.match(l)) for i, l in enumerate(lines) if CURRMOVE.match(l)]
    test.assertTrue(named, lines)
    last = {}
    for when, m in named:
        test.assertGreaterEqual(when, 0.95, m.group(0))
        depth, number = int(m.group(1)), int(m.group(3))
        if depth in last:
            test.assertEqual(number, last[depth] + 1, m.group(0))
        last[depth] = number
    # A depth begun after one second (by the engine's own time of the line that ended the depth
    # before it) names its first move as number 1. A loaded machine may begin none in the move.
    ended = {}
    for l in lines:
        if INFO.match(l):
            ended[int(INFO.match(l).group(1))] = int(re.search(r" time (\d+) ", l).group(1))
    for depth in sorted({int(m.group(1)) for _, m in named}):
        if ended.get(depth - 1, 0) >= 1010:
            firsts = [int(m.group(3)) for _, m in named if int(m.group(1)) == depth]
            test.assertEqual(firsts[0], 1, (depth, firsts))


def check_nodes(limit):
    def check(test, lines, took):
        searched = int(END.match(lines[-2]).group(1))
        test.assertTrue(limit <= searched <= limit + POLL_NODES, searched)
    return check


def check_mate(moves, most_seconds):
    def check(test, lines, took):
        scores = [INFO.match(l).group(3) for l in lines if INFO.match(l)]
        test.assertEqual(scores[-1], "mate %d" % moves, lines)
        test.assertLess(took[-1], most_seconds)
    return check


def check_deeper_than(plies):
    def check(test, lines, took):
        depths = [int(INFO.match(l).group(1)) for l in lines if INFO.match(l)]
        test.assertGreater(depths[-1], plies, lines)
    return check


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
    # The info lines: every field, bounds after a failed window, currmove past a second, one
    # line at the end with the counts.
    ("info_lines", ["position startpos moves e2e4", "go depth 9", ("search", "startpos moves e2e4", check_info_lines)]),
    ("bounds", ["position " + FAILS_HIGH, "go depth 6", ("search", FAILS_HIGH, check_bound_lines)]),
    ("currmove", ["position startpos moves d2d4", "go movetime 2600",
                  ("search", "startpos moves d2d4", check_currmove)]),
    # go nodes stops within one poll of the count; go mate when a mate that short is proved,
    # and not before: a mate in one is not there, so the search goes on past two plies.
    ("go_nodes", ["position startpos", "go nodes 30000", ("search", "startpos", check_nodes(30000))]),
    ("go_mate", ["position " + MATE_IN_TWO, "go mate 2", ("search", MATE_IN_TWO, check_mate(2, 5))]),
    ("go_mate_not_shorter", [
        "position " + MATE_IN_TWO, "go mate 1 movetime 700", ("search", MATE_IN_TWO, check_deeper_than(2))]),
    # Several lines stopped by the clock or by "stop" mid-iteration: every line printed, the
    # answer and the ponder move are still legal.
    ("multipv_stopped_by_time", [
        "setoption name MultiPV value 4", "position startpos moves e2e4 c7c5", "go movetime 300",
        ("search", "startpos moves e2e4 c7c5", None)]),
    ("multipv_stopped_by_stop", [
        "setoption name MultiPV value 3", "position " + FAILS_HIGH, "go infinite", ("wait", r" multipv 3 "), "stop",
        ("search", FAILS_HIGH, None)]),
    ("movetime_used", [
        "position startpos", "go movetime 1000",
        ("search", "startpos", lambda test, lines, took: test.assertTrue(0.90 <= took[-1] <= 1.10, took[-1]))]),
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

    def search(self, session, base, check):
        engine = session.program
        lines, took = [], []
        while not lines or not BESTMOVE.match(lines[-1]):
            lines.append(engine.expect(lambda l: True, timeout=60))
            took.append(engine.arrived[-1] - session.since)
        for line in lines:
            if line.startswith("info") and " pv " in line:
                self.assert_legal(session.name, base, pv_of(line))
            if CURRMOVE.match(line):
                self.assert_legal(session.name, base, CURRMOVE.match(line).group(2))
        move, reply = answered(lines)
        self.assert_legal(session.name, base, move + (" " + reply if reply else ""))
        if check:
            check(self, lines, took)

    def run_script(self, name, script):
        run_script(self, name, ["uci", "isready", ("wait", r"^readyok$"), ("mark",)] + script,
                   steps={"search": lambda session, base, check: self.search(session, base, check)})

    def test_sessions(self):
        for name, script in CASES:
            with self.subTest(name):
                self.run_script(name, script)


# xboard: a refused move or board changes nothing, and is reported once.
XBOARD_CASES = [
    ("refused_move", ["new", "force", "e2e4", "e1e3", "e7e5"], "startpos moves e2e4 e7e5", r"^Illegal move: e1e3$"),
    ("refused_board", ["new", "force", "d2d4", "setboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"], "startpos moves d2d4",
     r"^tellusererror Illegal position: 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1$"),
]


def last_lines(lines):
    """{depth: {i: (score, pv)}} of the exact multipv lines, each the last one of its depth and index."""
    table = {}
    for line in lines:
        m = LINE.match(line)
        if m and not m.group(4):
            table.setdefault(int(m.group(1)), {})[int(m.group(2))] = (m.group(3), m.group(5).split())
    return table


def engine_lines(commands):
    """The lines of one search in a fresh engine, to its bestmove."""
    engine = Engine()
    try:
        for line in ["uci"] + commands:
            engine.send(line)
        engine.expect(lambda l: BESTMOVE.match(l), timeout=120)
    finally:
        engine.send("quit")
        engine.close()
    return engine.seen


def root_moves(base):
    """Every legal move of the position, from a search of all its lines at one ply."""
    seen = engine_lines(["setoption name MultiPV value 256", "position " + base, "go depth 1"])
    return sorted(set(v[1][0] for v in last_lines(seen)[1].values()))


def single_line(base, depth, moves):
    """(score, move) of a one-line search of depth plies over the root moves given."""
    seen = engine_lines(["position " + base, "go depth %d searchmoves %s" % (depth, " ".join(moves))])
    exact = [INFO.match(l) for l in seen if INFO.match(l) and not INFO.match(l).group(4)]
    last = [m for m in exact if int(m.group(1)) == depth][-1]
    return last.group(3), last.group(6).split()[0]


# (position, depth, lines, how far a score may stray from the one-line search's): in the mating
# positions the scores are proved and agree exactly; elsewhere line i searches with the table and
# history that the lines above it left, where a one-line search starts afresh, and may end a few
# centipawns apart (as any engine's lines do).
MULTIPV_CHECKS = [
    ("fen 6k1/8/6K1/8/8/8/8/R6Q w - - 0 1", 6, 5, 0),
    ("fen 7k/8/5K2/8/8/8/8/R2Q4 w - - 0 1", 6, 5, 0),
    ("fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1", 6, 4, 30),
    ("startpos moves e2e4 e7e5", 6, 3, 30),
]


def centipawns(score):
    kind, value = score.split()
    return int(value) if kind == "cp" else (1 if int(value) > 0 else -1) * (100000 - abs(int(value)))


class MultiPV(unittest.TestCase):
    def test_option(self):
        seen = engine_lines(["isready", "position startpos", "go depth 1"])
        self.assertIn("option name MultiPV type spin default 1 min 1 max 256", seen)
        # One line: the lines say nothing of which line they are.
        self.assertFalse([l for l in seen if " multipv " in l])

    def test_lines_best_first(self):
        checker = Checker()
        try:
            # The last two: lines searched later end above those searched before them (at depths
            # 2 to 4; at depth 7 line 2 finds a mate in 6 that line 1 missed).
            for base, k, depth, extra in [
                    ("startpos moves d2d4", 4, 5, ""), ("fen 7k/8/8/8/8/7P/6q1/K7 w - - 0 1", 5, 5, ""),
                    ("startpos", 3, 5, " searchmoves a2a3 b2b3 g1f3 h2h4"),
                    ("fen 3r3k/p5qp/bp2B1p1/n2P1p2/5N2/Q1R5/P4PPP/6K1 w - - 0 1", 3, 5, ""),
                    ("fen 3r1r2/p4pk1/bp2p1P1/4P2p/Pq1N1P2/2p4Q/2P3P1/3RK2R w - - 0 1", 3, 7, "")]:
                with self.subTest(base + extra):
                    seen = engine_lines(["setoption name MultiPV value %d" % k, "position " + base,
                                         "go depth %d%s" % (depth, extra)])
                    table = last_lines(seen)
                    legal = root_moves(base)
                    allowed = extra.split()[1:] or legal
                    want = min(k, len(allowed))
                    # A root with a single move stops after four plies.
                    deepest = max(table)
                    self.assertGreaterEqual(deepest, 4)
                    for depth in range(1, deepest + 1):
                        lines = table[depth]
                        self.assertEqual(sorted(lines), list(range(1, want + 1)), (depth, lines))
                        firsts = [lines[i][1][0] for i in sorted(lines)]
                        self.assertEqual(len(set(firsts)), want, firsts)
                        self.assertTrue(set(firsts) <= set(allowed), firsts)
                        for i in lines:
                            self.assertEqual(checker.refused(base, " ".join(lines[i][1])), [], lines[i])
                        # As GUIs show them: the best score first.
                        scores = [centipawns(lines[i][0]) for i in sorted(lines)]
                        self.assertEqual(scores, sorted(scores, reverse=True), (depth, lines))
                    # Lines in order within each depth: line i of a depth comes before line i + 1.
                    order = [(int(m.group(1)), int(m.group(2))) for m in map(LINE.match, seen) if m]
                    for (d0, i0), (d1, i1) in zip(order, order[1:]):
                        self.assertTrue(d1 > d0 or (d1 == d0 and i1 >= i0), (d0, i0, d1, i1))
                    self.assertEqual(BESTMOVE.match(seen[-1]).group(1), table[deepest][1][1][0])
        finally:
            checker.close()

    def test_line_against_one_line_search(self):
        for base, depth, k, slack in MULTIPV_CHECKS:
            with self.subTest(base):
                legal = root_moves(base)
                seen = engine_lines(["setoption name MultiPV value %d" % k, "position " + base, "go depth %d" % depth])
                lines = last_lines(seen)[depth]
                taken = []
                for i in range(1, k + 1):
                    score, line = lines[i]
                    one_score, one_move = single_line(base, depth, [m for m in legal if m not in taken])
                    self.assertLessEqual(abs(centipawns(score) - centipawns(one_score)), slack,
                                         (i, score, line, one_score, one_move))
                    if score == one_score and slack == 0:
                        # Proved scores: the line's move is one the one-line search also rates so.
                        self.assertEqual(single_line(base, depth, [line[0]])[0], one_score, (i, line))
                    taken.append(line[0])


class XboardMultiPV(unittest.TestCase):
    def test_option_gives_lines(self):
        engine = Engine()
        try:
            for line in ["xboard", "protover 2", "option MultiPV=3", "new", "force", "post", "sd 5", "go"]:
                engine.send(line)
            engine.expect(lambda l: l.startswith("move "), timeout=60)
        finally:
            engine.send("quit")
            engine.close()
        self.assertIn('feature option="MultiPV -spin 1 1 256"', engine.seen)
        thinking = [l.split() for l in engine.seen if re.match(r"^\d+ -?\d+ \d+ \d+ ", l)]
        for depth in range(1, 6):
            firsts = {w[4] for w in thinking if w[0] == str(depth)}
            self.assertGreaterEqual(len(firsts), 3, (depth, firsts))


class HeavySetUp(unittest.TestCase):
    """The books and the bitbase library load as the UCI loop starts, and not again."""

    def test_loaded_once_before_any_search(self):
        engine = Engine()
        try:
            engine.send("uci")
            engine.expect(lambda l: l == "uciok")
            engine.send("isready")
            engine.expect(lambda l: l == "readyok", timeout=60)
            loads = [l for l in engine.seen if re.search(r"book|Egbb|bitbase", l, re.I)]
            self.assertTrue(loads, engine.seen)
            start = len(engine.seen)
            for line in ["ucinewgame", "isready", "position startpos", "go depth 3"]:
                engine.send(line)
            engine.expect(lambda l: BESTMOVE.match(l), timeout=60)
            engine.send("ucinewgame")
            engine.send("isready")
            engine.expect(lambda l: l == "readyok", timeout=60)
            self.assertEqual([l for l in engine.seen[start:] if l.startswith("info string")], [])
        finally:
            engine.send("quit")
            engine.close()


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
