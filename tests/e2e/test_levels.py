"""Levels for people (UCI_LimitStrength, UCI_Elo, Level Seed) over both protocols, on the real
binary: a limited engine plays legal moves and every mate in one it is shown, one seed gives one
game again, analysis and hints stay at full strength, and the strength switched off leaves the
search node for node as it is."""
import os
import re
import tempfile
import unittest

from harness import Engine

LOWEST = 1350
# The lowest level stays this shallow where the full engine goes to depth 12 and beyond.
SHALLOW = 6
# Mates in one, with their mating moves: back rank, smothered, a queen beside the king, a
# promotion, the scholar's mate, and one for Black.
MATES_IN_ONE = [
    ("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", {"a1a8"}),
    ("6rk/6pp/7N/8/8/8/5PPP/6K1 w - - 0 1", {"h6f7"}),
    ("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", {"g1g8", "g1a7"}),
    ("7k/P5pp/8/8/8/8/6PP/6K1 w - - 0 1", {"a7a8q", "a7a8r"}),
    ("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4", {"f3f7"}),
    ("3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", {"d8d1"}),
]
DEPTH = re.compile(r"^info depth (\d+) ")
OPTION = re.compile(r"^option name (UCI_LimitStrength|UCI_Elo|Level Seed) type (\S+) default (\S+)(?: min (\d+) max (\d+))?$")


def uci_engine(*options, ini=None):
    folder = None
    if ini is not None:
        folder = tempfile.TemporaryDirectory()
        with open(os.path.join(folder.name, "brenvik.ini"), "w") as f:
            f.write(ini)
    e = Engine(cwd=folder.name if folder else None)
    e._tmp = e._tmp or folder
    e.send("uci")
    e.expect(lambda l: l == "uciok")
    for name, value in options:
        e.send("setoption name %s value %s" % (name, value))
    e.send("isready")
    e.expect(lambda l: l == "readyok")
    return e


def search(e, position, go):
    """The lines of one search, up to its bestmove."""
    e.send("position " + position)
    start = len(e.seen)
    e.send(go)
    e.expect_prefix("bestmove ", timeout=60)
    return e.seen[start:]


def bestmove(lines):
    return lines[-1].split()[1]


def deepest(lines):
    return max([int(m.group(1)) for m in map(DEPTH.match, lines) if m] or [0])


def level(elo, seed=1):
    return [("UCI_LimitStrength", "true"), ("UCI_Elo", elo), ("Level Seed", seed)]


def self_play(e, plies, go="go wtime 20000 btime 20000 winc 100 binc 100"):
    """The engine plays both sides from the start; every move must be accepted by the position
    command that follows it."""
    moves = []
    for _ in range(plies):
        base = "startpos" + (" moves " + " ".join(moves) if moves else "")
        lines = search(e, base, go)
        move = bestmove(lines)
        if move == "0000":
            break
        moves.append(move)
        e.send("position startpos moves " + " ".join(moves))
        start = len(e.seen)
        e.send("isready")
        e.expect(lambda l: l == "readyok")
        assert not [l for l in e.seen[start:] if "illegal" in l], (moves, e.seen[start:])
    return moves


class UciLevels(unittest.TestCase):
    def test_options_listed(self):
        e = Engine()
        e.send("uci")
        e.expect(lambda l: l == "uciok")
        found = {m.group(1): m.groups()[1:] for m in map(OPTION.match, e.seen) if m}
        e.close()
        self.assertEqual(found["UCI_LimitStrength"], ("check", "false", None, None))
        kind, default, low, top = found["UCI_Elo"]
        self.assertEqual((kind, int(low)), ("spin", LOWEST))
        self.assertGreaterEqual(int(top), 2000)
        self.assertEqual(int(default), int(top))  # the top: full strength
        self.assertEqual(found["Level Seed"][0], "spin")

    def test_mate_in_one_at_every_level(self):
        for elo in (LOWEST, 1700, 2000):
            e = uci_engine(*level(elo, seed=elo))
            for fen, mate in MATES_IN_ONE:
                with self.subTest(elo=elo, fen=fen):
                    for go in ("go wtime 10000 btime 10000", "go depth 1", "go nodes 1"):
                        self.assertIn(bestmove(search(e, "fen " + fen, go)), mate, go)
            e.close()

    def test_level_holds_and_plays_legal_moves(self):
        # The lowest level stays shallow whatever the go asks, in a game and in ponder, and its
        # moves are legal.
        e = uci_engine(*level(LOWEST), ("Threads", "2"))
        moves = self_play(e, 24)
        self.assertEqual(len(moves), 24)
        lines = search(e, "startpos moves " + " ".join(moves), "go depth 12")
        self.assertLessEqual(deepest(lines), SHALLOW)
        e.send("position startpos moves " + " ".join(moves))
        start = len(e.seen)
        e.send("go ponder wtime 10000 btime 10000")
        e.send("isready")
        e.expect(lambda l: l == "readyok")
        e.send("ponderhit")
        e.expect_prefix("bestmove ")
        self.assertLessEqual(deepest(e.seen[start:]), SHALLOW)
        e.close()

    def test_seed_gives_the_same_game(self):
        games = {}
        for seed in (11, 11, 12, 13, 14):
            e = uci_engine(*level(1500, seed))
            games.setdefault(seed, []).append(self_play(e, 16, "go movetime 100"))
            e.close()
        self.assertEqual(games[11][0], games[11][1])
        # The choice is a chance one: other seeds do not all play that game.
        self.assertGreater(len({tuple(g[0]) for g in games.values()}), 1)

    def test_analysis_at_full_strength(self):
        e = uci_engine(*level(LOWEST))
        e.send("position startpos")
        start = len(e.seen)
        e.send("go infinite")
        e.expect(lambda l: DEPTH.match(l) and int(DEPTH.match(l).group(1)) >= 7, timeout=60)
        e.send("stop")
        e.expect_prefix("bestmove ")
        self.assertTrue(any(l.startswith("info string analysis at full strength") for l in e.seen[start:]))
        e.close()

    def test_strength_off_is_the_full_engine(self):
        # The level's settings with the switch off, and the top level with it on, search the
        # same nodes as an engine whose options are untouched.
        ends = []
        for options in ([], [("UCI_Elo", LOWEST), ("Level Seed", 5)],
                        [("UCI_LimitStrength", "true"), ("UCI_Elo", 9999)]):
            e = uci_engine(*options)
            lines = search(e, "startpos moves e2e4 c7c5", "go depth 9")
            ends.append((bestmove(lines), [l for l in lines if l.startswith("info nodes")][-1].split()[2]))
            e.close()
        self.assertEqual(ends[1], ends[0])
        self.assertEqual(ends[2], ends[0])

    def test_ini_keys(self):
        e = uci_engine(ini="limit_strength 1\nelo %d\nlevel_seed 3\n" % LOWEST)
        self.assertIn("option name UCI_LimitStrength type check default true", e.seen)
        lines = search(e, "startpos", "go depth 12")
        self.assertLessEqual(deepest(lines), SHALLOW)
        e.close()


class XboardLevels(unittest.TestCase):
    def start(self):
        e = Engine()
        e.send("xboard")
        e.send("protover 2")
        e.expect(lambda l: l == "feature done=1")
        return e

    def test_options_mate_and_analysis(self):
        e = self.start()
        features = "\n".join(e.seen)
        self.assertIn('feature option="UCI_LimitStrength -check 0"', features)
        self.assertRegex(features, r'feature option="UCI_Elo -spin \d+ %d \d+"' % LOWEST)
        for line in ("option UCI_LimitStrength=1", "option UCI_Elo=%d" % LOWEST, "option Level Seed=9", "new",
                     "post", "st 1"):
            e.send(line)
        for fen, mate in MATES_IN_ONE:
            with self.subTest(fen=fen):
                e.send("force")
                e.send("setboard " + fen)
                e.send("go")
                self.assertIn(e.expect_prefix("move ").split()[1], mate)
        # Its own moves stay shallow; analysis goes deep and says it is at full strength.
        e.send("force")
        e.send("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
        start = len(e.seen)
        e.send("st 2")
        e.send("go")
        e.expect_prefix("move ")
        depths = [int(l.split()[0]) for l in e.seen[start:] if re.match(r"^\d+ ", l)]
        self.assertLessEqual(max(depths), SHALLOW)
        e.send("force")
        e.send("analyze")
        e.expect(lambda l: l.startswith("telluser analysis at full strength"))
        e.expect(lambda l: re.match(r"^(\d+) ", l) and int(l.split()[0]) >= 7, timeout=60)
        e.send("exit")
        e.send("quit")
        e.close()


if __name__ == "__main__":
    unittest.main()
