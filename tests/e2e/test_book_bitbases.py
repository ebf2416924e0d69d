"""The bitbase library in real xboard sessions: loading by path, mate scores, and mating by play.

The library is built into egbb/ of the build tree, beside the 3- and 4-men files made there, where
the default path "./egbb/" finds them when the engine runs in the build directory."""
import ctypes
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD, Engine, run_session

LIBRARY = os.path.join(BUILD, "egbb", "egbbso.so")
BBGEN = os.path.join(BUILD, "bitbases", "gen", "bbgen")
FILES = [os.path.join(BUILD, "egbb", name + ".bvk") for name in ("kqk", "kbnk")]
NOT_LOADED = "EgbbProbe not Loaded!"
THINKING = re.compile(r"^(\d+) (-?\d+) \d+ \d+ ")
MATE = 32767
MATE_BOUND = 32703
XBOARD_MATE = 100000  # xboard's mate scores: 100000 + moves to mate


def square(text):
    return ord(text[0]) - ord("a"), int(text[1]) - 1


def king_step(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1])) == 1


def queen_attacks(queen, target, blocker):
    """Whether the queen reaches target along a line that the blocker square does not cut."""
    dx, dy = target[0] - queen[0], target[1] - queen[1]
    if (dx, dy) == (0, 0) or not (dx == 0 or dy == 0 or abs(dx) == abs(dy)):
        return False
    step = ((dx > 0) - (dx < 0), (dy > 0) - (dy < 0))
    x, y = queen[0] + step[0], queen[1] + step[1]
    while (x, y) != target:
        if (x, y) == blocker:
            return False
        x, y = x + step[0], y + step[1]
    return True


def black_replies(wk, wq, bk):
    """Legal moves of the lone Black king, taking the queen first when it hangs."""
    moves = []
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            to = (bk[0] + dx, bk[1] + dy)
            if to == bk or not (0 <= to[0] < 8 and 0 <= to[1] < 8) or king_step(to, wk) or to == wk:
                continue
            if to == wq:
                moves.insert(0, to)
            elif not queen_attacks(wq, to, wk):
                moves.append(to)
    # Prefer the centre: the hardest defence for a simple opponent.
    moves.sort(key=lambda s: (s != wq, abs(3.5 - s[0]) + abs(3.5 - s[1])))
    return moves


def text(s):
    return "%c%d" % (chr(ord("a") + s[0]), s[1] + 1)


def attacks(kind, colour, at, target, taken):
    """Whether a man ("QRBNP", colour 0 White) on square number at reaches target, the squares
    in taken blocking its lines."""
    dx, dy = target % 8 - at % 8, target // 8 - at // 8
    if kind == "P":
        return abs(dx) == 1 and dy == (1 if colour == 0 else -1)
    if kind == "N":
        return sorted((abs(dx), abs(dy))) == [1, 2]
    straight, diagonal = dx == 0 or dy == 0, abs(dx) == abs(dy)
    if not {"Q": straight or diagonal, "R": straight, "B": diagonal}[kind]:
        return False
    step = (dx > 0) - (dx < 0) + 8 * ((dy > 0) - (dy < 0))
    return all(s not in taken for s in range(at + step, target, step))


class BitbasesInXboard(unittest.TestCase):
    def setUp(self):
        if not all(os.path.exists(f) for f in [LIBRARY] + FILES):
            self.skipTest("bitbase library or its 3- and 4-men files not made in " + os.path.dirname(LIBRARY))
        self.tmp = tempfile.TemporaryDirectory()
        with open(os.path.join(self.tmp.name, "brenvik.ini"), "w") as f:
            f.write("ownbook off\npath %s/\n" % os.path.dirname(LIBRARY))

    def tearDown(self):
        self.tmp.cleanup()

    def test_loading(self):
        with tempfile.TemporaryDirectory() as empty:
            cases = [
                ("default path in the build directory", BUILD, None, False),
                ("path from the ini file", self.tmp.name, None, False),
                ("path without the library", empty, "path %s/\n" % empty, True),
                ("path without a final separator", empty, "path %s\n" % os.path.join(BUILD, "egbb"), True),
            ]
            for name, cwd, ini, reported in cases:
                with self.subTest(name):
                    code, out = run_session(["xboard", "quit"], cwd=cwd, ini=ini)
                    lines = out.decode("latin-1").splitlines()
                    self.assertEqual(code, 0)
                    self.assertEqual(NOT_LOADED in lines, reported)
                    self.assertNotIn("Can't unload bitbases", out.decode("latin-1"))
                    if ini is not None:
                        os.remove(os.path.join(cwd, "brenvik.ini"))

    def test_library_answers_no_position_whose_king_is_left_in_check(self):
        library = ctypes.CDLL(LIBRARY)
        library.load_egbb_5men(os.path.join(os.path.dirname(LIBRARY), "").encode(), 1 << 20, 0)
        # White to move, Black's king h6 attacked by the queen h2 (a draw before, not "no answer").
        self.assertEqual(library.probe_egbb_5men(0, 28, 47, 10, 2, 2, 15, 0, 0), 99999)
        self.assertNotEqual(library.probe_egbb_5men(1, 28, 47, 10, 2, 2, 15, 0, 0), 99999)
        rng = random.Random(32)
        seen = {True: 0, False: 0}
        while min(seen.values()) < 300:
            side = rng.randrange(2)
            kings = rng.sample(range(64), 2)
            men = [(rng.choice("QRBNP"), rng.randrange(2), rng.randrange(64)) for _ in range(rng.randrange(1, 3))]
            taken = kings + [m[2] for m in men]
            if len(set(taken)) < len(taken) or max(abs(kings[0] % 8 - kings[1] % 8), abs(kings[0] // 8 - kings[1] // 8)) < 2:
                continue
            if any(k == "P" and at // 8 in (0, 7) for k, _, at in men):
                continue
            check = any(c == side and attacks(k, c, at, kings[1 - side], taken) for k, c, at in men)
            codes = [2 + "QRBNP".index(k) + 6 * c for k, c, _ in men] + [0, 0]
            squares = [at for _, _, at in men] + [0, 0]
            score = library.probe_egbb_5men(side, kings[0], kings[1], codes[0], squares[0], codes[1], squares[1], 0, 0)
            self.assertEqual(score == 99999, check, (side, kings, men, score))
            seen[check] += 1

    def test_console_does_not_load_the_library(self):
        with tempfile.TemporaryDirectory() as empty:
            code, out = run_session(["quit"], cwd=empty)
            self.assertEqual(code, 0)
            self.assertNotIn(NOT_LOADED, out.decode("latin-1"))

    def test_mate_scores_and_mating_by_play(self):
        engine = Engine(cwd=self.tmp.name)
        try:
            wk, wq, bk = square("a1"), square("g1"), square("d5")
            for line in ["xboard", "protover 2", "new", "force", "post",
                         "setboard 8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", "st 1", "go"]:
                engine.send(line)
            for _ in range(40):
                move = engine.expect_prefix("move ", timeout=60)[5:].strip()
                start, end = square(move[0:2]), square(move[2:4])
                if start == wk:
                    wk = end
                elif start == wq:
                    wq = end
                else:
                    self.fail("engine moved from an empty square: %s" % move)
                replies = black_replies(wk, wq, bk)
                if not replies:
                    break
                self.assertNotEqual(replies[0], wq, "the engine left its queen en prise")
                engine.send(text(bk) + text(replies[0]))
                bk = replies[0]
            else:
                self.fail("no mate within 40 moves")
            engine.expect(lambda l: l == "1-0 {White mates}", timeout=30)
            scores = [int(m.group(2)) for m in map(THINKING.match, engine.seen) if m]
            self.assertTrue(scores, "no thinking lines")
            self.assertTrue(any(s > MATE_BOUND for s in scores), "no mate score among %r" % scores[:10])
            self.assertNotIn(NOT_LOADED, engine.seen)
        finally:
            engine.send("quit")
            engine.close()

    def test_a_capture_into_a_won_ending_ranks_with_the_mates_it_leaves(self):
        # Queen against rook: the files' shortest mate goes through the rook's capture into the
        # queen against the lone king. Scored there by its win alone, below every mate of the
        # ending it leaves, the capture lost a move a turn (and won games to the fifty-move rule).
        for fen, best in [("4r3/3k4/8/8/1K6/8/8/2Q5 w - - 0 1", "c1f4"),
                          ("8/1Q6/8/8/8/K7/4r3/3k4 w - - 0 1", "a3b3")]:
            with self.subTest(fen=fen):
                engine = Engine(cwd=self.tmp.name)
                try:
                    for line in ["xboard", "protover 2", "new", "force", "post",
                                 "setboard " + fen, "sd 9", "go"]:
                        engine.send(line)
                    move = engine.expect_prefix("move ", timeout=60)[5:].strip()
                    scores = [int(m.group(2)) for m in map(THINKING.match, engine.seen) if m]
                    self.assertEqual(move, best)
                    self.assertEqual(scores[-1], XBOARD_MATE + 26, scores)
                finally:
                    engine.send("quit")
                    engine.close()

    def test_thinking_line_shows_the_mate_of_a_four_men_file(self):
        # King, bishop and knight against king: mate in 30 moves (59 plies), far beyond any
        # search of a few seconds; only the file's distance gives the exact mate score, which
        # xboard reads as 100000 + 30. Three seconds: the first probe also checks the file, which
        # on a loaded machine can take most of a second.
        engine = Engine(cwd=self.tmp.name)
        try:
            for line in ["xboard", "protover 2", "new", "force", "post",
                         "setboard 8/8/8/3k4/8/8/8/KBN5 w - - 0 1", "st 3", "go"]:
                engine.send(line)
            engine.expect_prefix("move ", timeout=60)
            scores = [int(m.group(2)) for m in map(THINKING.match, engine.seen) if m]
            self.assertIn(XBOARD_MATE + 30, scores, "thinking lines: %r" % scores)
            self.assertTrue(all(s > XBOARD_MATE for s in scores[-3:]), scores)
        finally:
            engine.send("quit")
            engine.close()

    def test_fifty_move_rule_draws_a_mate_that_comes_too_late(self):
        # King, bishop and knight against king, where the winner has no capture or pawn move
        # before the mate. The White king walks a path of its own while the Black king steps
        # between a8 and b8, so that no position comes twice; then the engine thinks. With a
        # fifty-move file beside the files (made here for this small endgame), the mate in M moves
        # that the library gives for the walk's end scores as that mate while the plies walked and
        # the 2M - 1 to come fit in the hundred plies the rule allows, also with no ply to spare,
        # and 0 once they do not.
        if not os.path.exists(BBGEN):
            self.skipTest("bbgen not built")
        path = ["c2", "c3", "c4", "c5", "d5", "d4", "d3", "d2", "e2", "e3", "e4", "e5", "e6", "f6", "f5", "f4",
                "f3", "f2", "g2", "g3", "g4", "g5", "g6", "h6", "h5", "h4", "h3", "h2"]

        def walk(moves):
            """The moves of the walk's first `moves` moves a side, and the kings' squares after them."""
            line, king, black = [], "c1", "a8"
            for step in path[:moves]:
                line.append(king + step)
                king = step
                other = "b8" if black == "a8" else "a8"
                line.append(black + other)
                black = other
            return line, king, black

        def fen(king, black):
            rows = []
            for rank in range(8, 0, -1):
                row, empty = "", 0
                for f in "abcdefgh":
                    piece = {king: "K", black: "k", "g1": "B", "h1": "N"}.get(f + str(rank))
                    if piece:
                        row += (str(empty) if empty else "") + piece
                        empty = 0
                    else:
                        empty += 1
                rows.append(row + (str(empty) if empty else ""))
            return "/".join(rows) + " w - - 0 1"

        def index(sq):
            return "abcdefgh".index(sq[0]) + 8 * (int(sq[1]) - 1)

        def scores(moves):
            engine = Engine(cwd=self.tmp.name)
            try:
                for line in ["xboard", "protover 2", "new", "force", "post", "setboard " + fen("c1", "a8")] + moves + [
                        "st 2", "go"]:
                    engine.send(line)
                engine.expect_prefix("move ", timeout=60)
                found = [int(m.group(2)) for m in map(THINKING.match, engine.seen) if m]
                self.assertTrue(found, "no thinking lines")
                return found
            finally:
                engine.send("quit")
                engine.close()

        with tempfile.TemporaryDirectory() as folder:
            for name in ("egbbso.so", "kbnk.bvk", "kbk.bvk", "knk.bvk"):
                os.symlink(os.path.join(BUILD, "egbb", name), os.path.join(folder, name))
            made = subprocess.run([BBGEN, "--fifty", "-j", "2", "-o", folder, "kbnk"], capture_output=True,
                                  text=True, timeout=300)
            self.assertEqual(made.returncode, 0, made.stderr)
            with open(os.path.join(self.tmp.name, "brenvik.ini"), "w") as f:
                f.write("ownbook off\npath %s/\n" % folder)
            # The library's mate for each walk's end, White to move: the plies to the mate are the
            # fifty-move file's plies to a reset, as the winner has no capture or pawn move.
            library = ctypes.CDLL(os.path.join(folder, "egbbso.so"))
            library.load_egbb_5men(os.path.join(folder, "").encode(), 1 << 20, 0)
            mates = {}
            for moves in range(1, len(path) + 1):
                _, king, black = walk(moves)
                args = (0, index(king), index(black), 4, index("g1"), 5, index("h1"), 0, 0)
                mate = (MATE - library.probe_egbb_5men(*args) + 1) // 2
                self.assertEqual(library.probe_egbb_fifty(*args), 1000 + 2 * mate - 1)
                mates[moves] = mate
            spare = {moves: 100 - (2 * moves + 2 * mate - 1) for moves, mate in mates.items()}
            tight = min((m for m in spare if spare[m] >= 0), key=lambda m: spare[m])
            late = min(m for m in spare if spare[m] < 0)
            self.assertLessEqual(spare[tight], 4, spare)
            for moves in (tight, late):
                with self.subTest(plies=2 * moves, spare=spare[moves]):
                    walked = scores(walk(moves)[0])
                    if spare[moves] >= 0:
                        self.assertEqual(walked[-1], XBOARD_MATE + mates[moves], walked)
                    else:
                        self.assertTrue(all(abs(s) < 1000 for s in walked[-3:]), walked)
    def test_a_file_copied_over_after_its_check_gives_no_answer_from_the_copy(self):
        # Black to move wins (read from the KQKR file, colours flipped). The file is checked at
        # the first search, then overwritten in place (the same inode, as cp does) by the KQKQ
        # file of the same size; with a 1 MB cache the second search reads blocks anew, and must
        # not take their values: it finds the win itself or with the blocks still cached.
        kqkr = os.path.join(BUILD, "egbb", "kqkr.bvk")
        if not os.path.exists(kqkr):
            self.skipTest("no KQKR file in " + os.path.dirname(kqkr))
        folder = os.path.join(self.tmp.name, "egbb")
        os.mkdir(folder)
        for name in ("egbbso.so", "kqkr.bvk", "kqkq.bvk", "kqk.bvk", "krk.bvk"):
            shutil.copy(os.path.join(BUILD, "egbb", name), folder)
        with open(os.path.join(self.tmp.name, "brenvik.ini"), "w") as f:
            f.write("ownbook off\npath %s/\nload_type 0\ncache_size 1\n" % folder)
        engine = Engine(cwd=self.tmp.name)

        def last_score(depth):
            for line in ["new", "force", "post", "setboard 1R6/8/8/4k2q/8/4K3/8/8 b - - 0 1", "sd %d" % depth,
                         "go"]:
                engine.send(line)
            engine.expect_prefix("move ", timeout=60)
            found = [int(m.group(2)) for m in map(THINKING.match, engine.seen) if m]
            engine.seen.clear()
            self.assertTrue(found, "no thinking lines")
            return found[-1]

        try:
            engine.send("xboard")
            engine.send("protover 2")
            self.assertEqual(last_score(6), XBOARD_MATE + 21)
            shutil.copyfile(os.path.join(folder, "kqkq.bvk"), os.path.join(folder, "kqkr.bvk"))
            self.assertGreater(last_score(8), 300)
        finally:
            engine.send("quit")
            engine.close()


if __name__ == "__main__":
    unittest.main()
