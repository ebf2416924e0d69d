"""Polyglot books made by Debian's `polyglot make-book` from games of our own (bookgames.pgn,
written by the bookgames tool of the build tree): the console's `book` command lists exactly what
the file holds, read here by a reader of its own, and xboard games play from the book.

Skips when the polyglot program or the bookgames tool is not there."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from harness import BUILD, Engine, console_session

HERE = os.path.dirname(os.path.abspath(__file__))
PGN = os.path.join(HERE, "bookgames.pgn")
KEY_SOURCE = os.path.join(HERE, "..", "..", "book", "polyglot_keys.cpp")
BOOKGAMES = os.path.join(BUILD, "tools", "bookgames", "bookgames")
POLYGLOT = shutil.which("polyglot") or shutil.which("polyglot", path="/usr/games")
BOOK_MOVE = "0 0 0 0 Book move"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KINDS = "pPnNbBrRqQkK"


def read_keys():
    with open(KEY_SOURCE) as f:
        keys = [int(h, 16) for h in re.findall(r"0x([0-9a-f]{16})ULL", f.read())]
    assert len(keys) == 781, len(keys)
    return keys


RANDOM = read_keys()


def board_of(fen):
    """{(file, rank): letter}, files and ranks counted from 0 at a1."""
    board = {}
    for row, text in enumerate(fen.split()[0].split("/")):
        f = 0
        for ch in text:
            if ch.isdigit():
                f += int(ch)
            else:
                board[(f, 7 - row)] = ch
                f += 1
    return board


def key_of(fen):
    """The Polyglot key: pieces, rights, the en-passant file when a pawn of the side to move stands
    beside the pawn that moved two squares, White to move."""
    _, side, rights, ep = fen.split()[:4]
    board = board_of(fen)
    key = 0
    for (f, r), ch in board.items():
        key ^= RANDOM[64 * KINDS.index(ch) + 8 * r + f]
    for i, ch in enumerate("KQkq"):
        if ch in rights:
            key ^= RANDOM[768 + i]
    if ep != "-":
        f = ord(ep[0]) - ord("a")
        rank, pawn = (4, "P") if side == "w" else (3, "p")
        if board.get((f - 1, rank)) == pawn or board.get((f + 1, rank)) == pawn:
            key ^= RANDOM[772 + f]
    if side == "w":
        key ^= RANDOM[780]
    return key


def stored_text(move):
    """The stored move as from, to and promotion letter (castling stays king takes rook)."""
    text = "%c%d%c%d" % (97 + (move >> 6 & 7), 1 + (move >> 9 & 7), 97 + (move & 7), 1 + (move >> 3 & 7))
    return text + " nbrq"[move >> 12 & 7].strip()


def engine_text(fen, text):
    """The move as the engine writes it in standard chess: castling as the king's two-square step."""
    board = board_of(fen)
    src = (ord(text[0]) - 97, int(text[1]) - 1)
    dst = (ord(text[2]) - 97, int(text[3]) - 1)
    piece, target = board.get(src), board.get(dst)
    if piece in ("K", "k") and target == ("R" if piece == "K" else "r"):
        return text[:2] + ("g" if dst[0] > src[0] else "c") + text[1]
    return text


def read_book(path):
    """{key: [(stored text, weight), ...]} in file order."""
    entries = {}
    with open(path, "rb") as f:
        data = f.read()
    for i in range(0, len(data), 16):
        key, move, weight, _ = struct.unpack(">QHHI", data[i:i + 16])
        entries.setdefault(key, []).append((stored_text(move), weight))
    return entries


@unittest.skipUnless(POLYGLOT, "Debian's polyglot is not installed")
@unittest.skipUnless(os.path.exists(BOOKGAMES), "the bookgames tool is not built")
class PolyglotBookFromOwnGames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        # The committed games are the tool's: the positions listed belong to them.
        listing = subprocess.run([BOOKGAMES, os.path.join(folder, "games.pgn"), "60", "1"], check=True,
                                 capture_output=True, text=True).stdout
        with open(os.path.join(folder, "games.pgn")) as made, open(PGN) as committed:
            assert made.read() == committed.read(), "bookgames.pgn is not what bookgames writes"
        cls.book = os.path.join(folder, "book.bin")
        subprocess.run([POLYGLOT, "make-book", "-pgn", PGN, "-bin", cls.book, "-min-game", "1"], check=True,
                       capture_output=True)
        cls.entries = read_book(cls.book)
        cls.plies = [line.split("\t") for line in listing.splitlines()]
        # (key, move) -> FEN after the move, inside one game.
        cls.after = {}
        for (fen, move), (next_fen, _) in zip(cls.plies, cls.plies[1:]):
            if next_fen != START:
                cls.after[(key_of(fen), move)] = next_fen
        cls.ini = "polybook %s\npath ./no-bitbases/\n" % cls.book

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def legal_choices(self, fen):
        return [engine_text(fen, text) for text, weight in self.entries.get(key_of(fen), []) if weight > 0]

    def test_check_values_of_the_key_table(self):
        self.assertEqual(key_of(START), 0x463B96181691FC9C)
        self.assertEqual(key_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0x823C9B50FD114196)
        # Every key of the file is the key of a position of the games, so the reader here finds
        # what polyglot wrote (the pinned en-passant pawn of the first game included).
        keys = {key_of(fen) for fen, _ in self.plies}
        self.assertLessEqual(set(self.entries), keys)
        self.assertGreater(len(self.entries), 1000)

    def test_book_command_lists_what_the_file_holds(self):
        fens = {}
        for fen, _ in self.plies:
            fens.setdefault(key_of(fen), fen)
        fens = list(fens.values())
        self.assertGreater(len(fens), 300)
        code, startup, prompts = console_session(["book " + fen for fen in fens] + ["quit"], ini=self.ini,
                                                 timeout=300)
        self.assertEqual(code, 0)
        self.assertEqual(len(prompts), len(fens) + 1)
        several = 0
        for fen, out in zip(fens, prompts):
            with self.subTest(fen=fen):
                lines = [l for l in out.splitlines() if l]
                if lines and lines[0].startswith(("Missing", "Polyglot book loaded")):
                    lines = lines[2:]  # the load lines of the first command
                key = key_of(fen)
                held = self.entries.get(key, [])
                self.assertEqual(lines[0], "Polyglot book: key %016x, %d entries" % (key, len(held)))
                listed = [l.split() for l in lines[1:1 + len(held)]]
                self.assertEqual([(m, int(w)) for m, w, _ in listed], held)
                total = sum(w for _, w in held)
                for (m, w, share), (_, weight) in zip(listed, held):
                    self.assertEqual(share, "%.1f%%" % (100.0 * weight / total if total else 0.0))
                several += len(held) > 1
        self.assertGreater(several, 10)

    def test_first_moves_in_xboard_come_from_the_book(self):
        with open(os.path.join(self.tmp.name, "brenvik.ini"), "w") as f:
            f.write(self.ini)
        e = Engine(cwd=self.tmp.name)
        try:
            for line in ["xboard", "protover 2", "post", "new", "sd 2", "go"]:
                e.send(line)
            loaded = e.expect_prefix("Polyglot book ")
            self.assertEqual(loaded, "Polyglot book loaded: %s, %d entries" % (self.book, os.path.getsize(self.book) // 16))
            fen, checked = START, 0
            while fen is not None and checked < 4:
                move = e.expect_prefix("move ", timeout=60).split()[1]
                self.assertEqual(e.seen[-2], BOOK_MOVE)
                self.assertIn(move, self.legal_choices(fen))
                checked += 1
                # Answer with a move of the games after which the book has a move for White.
                fen = self.after.get((key_of(fen), move))
                replies = [(m, f2) for (k, m), f2 in self.after.items()
                           if fen is not None and k == key_of(fen) and self.legal_choices(f2)]
                if not replies:
                    break
                reply, fen = sorted(replies)[0]
                e.send(reply)
            self.assertGreaterEqual(checked, 2)
            e.send("quit")
        finally:
            e.close()
