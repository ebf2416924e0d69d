"""The opening book in real xboard games: announced book moves, and no book where it must not be used.

Fixtures are made by the bookmaker tool of the build tree in a fresh folder per test."""
import os
import re
import subprocess
import tempfile
import unittest

from harness import BUILD, Engine, run_session

BOOKMAKER = os.path.join(BUILD, "tools", "bookmaker", "bookmaker")
BOOK_MOVE = "0 0 0 0 Book move"
THINKING = r"^\d+ -?\d+ \d+ \d+ "
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
NO_TOURBOOK = "Rebel book loaded but tourbook is missed, using only mainbook"


def make_books(folder, main_lines, tour_lines=None):
    """Random tables, main.bin and (when given) tour.bin in folder, and an ini naming them."""
    subprocess.run([BOOKMAKER, "random", folder, "11"], check=True)
    books = [("main.bin", main_lines)] + ([("tour.bin", tour_lines)] if tour_lines is not None else [])
    for name, lines in books:
        subprocess.run([BOOKMAKER, "book", os.path.join(folder, name)], input="\n".join(lines).encode(),
                       check=True)
    with open(os.path.join(folder, "brenvik.ini"), "w") as f:
        f.write("mainbook main.bin\ntourbook tour.bin\npath ./no-bitbases/\n")


class BookInXboard(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = self.tmp.name
        self.engine = None

    def tearDown(self):
        if self.engine is not None:
            self.engine.close()
        self.tmp.cleanup()

    def start(self, main_lines, tour_lines=None, args=()):
        make_books(self.folder, main_lines, tour_lines)
        self.engine = Engine(args=args, cwd=self.folder)
        # "post": the book's move is announced by a thinking line.
        for line in ["xboard", "protover 2", "post"]:
            self.engine.send(line)
        self.engine.expect(lambda l: l == "feature done=1")
        return self.engine

    def expect_book_move(self, move):
        """The next move line is `move`, announced by the book line just before it."""
        e = self.engine
        e.expect_prefix("move ", timeout=60)
        self.assertEqual(e.seen[-1], "move %s" % move)
        self.assertEqual(e.seen[-2], BOOK_MOVE)

    def expect_no_book_until_pong(self, n):
        self.engine.send("ping %d" % n)
        self.engine.expect(lambda l: l == "pong %d" % n, timeout=60)
        self.assertNotIn(BOOK_MOVE, self.engine.seen)

    def test_status_lines(self):
        cases = [
            ("main book only", ["e2e4 e7e5"], None, NO_TOURBOOK),
            ("both books", ["e2e4 e7e5"], ["d2d4 d7d5"], "Rebel book loaded!"),
        ]
        for name, main_lines, tour_lines, line in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                make_books(folder, main_lines, tour_lines)
                code, out = run_session(["xboard", "quit"], cwd=folder)
                self.assertEqual(code, 0)
                self.assertIn(line, out.decode("latin-1").splitlines())
        with tempfile.TemporaryDirectory() as folder:
            code, out = run_session(["xboard", "quit"], cwd=folder)
            self.assertIn("Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!",
                          out.decode("latin-1").splitlines())

    def test_book_reply_as_black_then_search(self):
        e = self.start(["e2e4 e7e5 g1f3"])
        for line in ["new", "post", "sd 3", "e2e4"]:
            e.send(line)
        self.expect_book_move("e7e5")
        # Out of the book: the engine searches and prints thinking lines.
        e.send("d2d4")
        e.expect_prefix("move ", timeout=60)
        self.assertEqual(e.seen.count(BOOK_MOVE), 1)
        self.assertTrue(any(re.match(THINKING, l) for l in e.seen))

    def test_book_moves_as_white(self):
        e = self.start(["e2e4 e7e5 g1f3 b8c6 f1b5"])
        for line in ["new", "sd 3", "go"]:
            e.send(line)
        self.expect_book_move("e2e4")
        e.send("e7e5")
        self.expect_book_move("g1f3")
        e.send("b8c6")
        self.expect_book_move("f1b5")

    def test_tournament_book_first(self):
        e = self.start(["e2e4 e7e5"], ["e2e4 c7c5"])
        for line in ["new", "sd 3", "e2e4"]:
            e.send(line)
        self.expect_book_move("c7c5")

    def test_new_game_uses_the_book_again(self):
        # Three engine moves out of the book switch it off; "new" switches it on again.
        e = self.start(["e2e4 e7e5", "g1f3 g8f6"])
        e.send("new")
        e.send("sd 2")
        for move in ["a2a3", "h2h3", "b2b3"]:
            e.send(move)
            e.expect_prefix("move ", timeout=60)
        self.assertNotIn(BOOK_MOVE, e.seen)
        for line in ["new", "g1f3"]:
            e.send(line)
        self.expect_book_move("g8f6")

    def test_no_book_in_analysis(self):
        e = self.start(["e2e4 e7e5", "d2d4 d7d5"])
        for line in ["new", "post", "analyze"]:
            e.send(line)
        e.expect(lambda l: re.match(THINKING, l) is not None, timeout=60)
        e.send("exit")
        self.expect_no_book_until_pong(1)

    def test_no_book_in_chess960(self):
        e = self.start(["e2e4 e7e5", "d2d4 d7d5"])
        for line in ["new", "variant fischerandom", "setboard " + START, "sd 2", "go"]:
            e.send(line)
        e.expect_prefix("move ", timeout=60)
        self.expect_no_book_until_pong(1)

    def test_no_book_while_pondering(self):
        # After its book reply the engine ponders in a position the book knows (White to move).
        e = self.start(["e2e4 e7e5 g1f3 b8c6"])
        for line in ["new", "hard", "post", "sd 4", "e2e4"]:
            e.send(line)
        self.expect_book_move("e7e5")
        e.expect(lambda l: re.match(THINKING, l) is not None, timeout=60)
        e.send("ping 1")
        e.expect(lambda l: l == "pong 1", timeout=60)
        self.assertEqual(e.seen.count(BOOK_MOVE), 1)

    def test_ownbook_off(self):
        e = self.start(["e2e4 e7e5"], args=("ownbook", "off"))
        for line in ["new", "sd 2", "e2e4"]:
            e.send(line)
        e.expect_prefix("move ", timeout=60)
        self.expect_no_book_until_pong(1)
        self.assertFalse(any(l.startswith("Rebel book") for l in e.seen))


if __name__ == "__main__":
    unittest.main()
