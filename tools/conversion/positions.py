#!/usr/bin/env python3
"""Picks the positions of the conversion matches from our bitbase files, through our library.

    positions.py [--seed N] [--only ENDGAME,...] [--count N] [--name NAME] [--long] EGBB_DIR OUT_DIR

Writes OUT_DIR/won.epd (positions White wins, each a long way from mate) and OUT_DIR/drawn.epd
(drawn positions where White is the weaker side, or equal in KQKQ, and at least a third of
White's moves lose), White always the side brenvik plays. Each line carries the endgame and the
file's value as an EPD comment. A group whose files are missing is skipped with a line on stderr,
and its places go to the groups that are there. --only keeps the groups named, --count sets the
positions of each file (100) and --name writes NAME-won.epd and NAME-drawn.epd instead. --long
writes OUT_DIR/long.epd instead: wins whose mate is more than fifty moves away and that the
fifty-move files say White still wins within the rule."""
import argparse
import ctypes
import os
import random
import sys
import time

MATE = 32767
NOT_FOUND = 99999
CODES = {"Q": 2, "R": 3, "B": 4, "N": 5, "P": 6, "q": 8, "r": 9, "b": 10, "n": 11, "p": 12}
KING_STEPS = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy]
KNIGHT_STEPS = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
LINES = {"R": [(1, 0), (-1, 0), (0, 1), (0, -1)], "B": [(1, 1), (1, -1), (-1, 1), (-1, -1)]}
LINES["Q"] = LINES["R"] + LINES["B"]

# Won groups: (endgame, White's men, Black's men, how many, least moves to mate).
WON = [
    ("KBNK", "KBN", "K", 20, 25),
    ("KQKR", "KQ", "KR", 20, 20),
    ("KRKN", "KR", "KN", 15, 15),
    ("KRKP", "KR", "KP", 10, 15),
    ("KBBK", "KBB", "K", 5, 15),
    ("KRPKR", "KRP", "KR", 15, 15),
    ("KQPKQ", "KQP", "KQ", 10, 15),
    ("KBBKN", "KBB", "KN", 5, 20),
]
# Long wins: more than fifty moves to mate, won within the fifty-move rule.
LONG = [
    ("KBBKN", "KBB", "KN", 25, 51),
    ("KQPKQ", "KQP", "KQ", 10, 51),
    ("KBNKN", "KBN", "KN", 5, 51),
    ("KRBKR", "KRB", "KR", 5, 51),
    ("KRPKR", "KRP", "KR", 5, 51),
]
# Drawn groups: White defends. (endgame, White's men, Black's men, how many, rule on the board).
DRAWN = [
    ("KRKB", "KB", "KR", 25, None),
    ("KRPKR", "KR", "KRP", 25, "philidor"),
    ("KBPK", "K", "KBP", 25, "wrong_bishop"),
    ("KQKQ", "KQ", "KQ", 25, None),
]


def on(x, y):
    return 0 <= x < 8 and 0 <= y < 8


class Board:
    """Men by square (x, y) -> letter, White upper case; side to move 'w' or 'b'."""

    def __init__(self, men, side):
        self.men = dict(men)
        self.side = side

    def king(self, white):
        return next(s for s, m in self.men.items() if m == ("K" if white else "k"))

    def attacks(self, sq, white):
        """Whether the side (white True/False) attacks sq."""
        for (x, y), m in self.men.items():
            if m.isupper() != white:
                continue
            kind = m.upper()
            dx, dy = sq[0] - x, sq[1] - y
            if kind == "K" and max(abs(dx), abs(dy)) == 1:
                return True
            if kind == "N" and (abs(dx), abs(dy)) in ((1, 2), (2, 1)):
                return True
            if kind == "P" and abs(dx) == 1 and dy == (1 if white else -1):
                return True
            if kind in LINES:
                for sx, sy in LINES[kind]:
                    cx, cy = x + sx, y + sy
                    while on(cx, cy):
                        if (cx, cy) == sq:
                            return True
                        if (cx, cy) in self.men:
                            break
                        cx, cy = cx + sx, cy + sy
        return False

    def in_check(self, white):
        return self.attacks(self.king(white), not white)

    def moves(self):
        """Legal moves as new boards (promotions to every piece; no castling or en passant)."""
        white = self.side == "w"
        out = []
        for (x, y), m in list(self.men.items()):
            if m.isupper() != white:
                continue
            kind = m.upper()
            targets = []
            if kind == "K":
                targets = [(x + dx, y + dy) for dx, dy in KING_STEPS]
            elif kind == "N":
                targets = [(x + dx, y + dy) for dx, dy in KNIGHT_STEPS]
            elif kind in LINES:
                for sx, sy in LINES[kind]:
                    cx, cy = x + sx, y + sy
                    while on(cx, cy):
                        targets.append((cx, cy))
                        if (cx, cy) in self.men:
                            break
                        cx, cy = cx + sx, cy + sy
            elif kind == "P":
                step = 1 if white else -1
                if on(x, y + step) and (x, y + step) not in self.men:
                    targets.append((x, y + step))
                    start = 1 if white else 6
                    if y == start and (x, y + 2 * step) not in self.men:
                        targets.append((x, y + 2 * step))
                for dx in (-1, 1):
                    t = (x + dx, y + step)
                    if t in self.men and self.men[t].isupper() != white:
                        targets.append(t)
            for t in targets:
                if not on(*t):
                    continue
                victim = self.men.get(t)
                if victim is not None and (victim.isupper() == white or victim.upper() == "K"):
                    continue
                promotions = [m]
                if kind == "P" and t[1] in (0, 7):
                    promotions = [p if white else p.lower() for p in "QRBN"]
                for piece in promotions:
                    men = dict(self.men)
                    del men[(x, y)]
                    men[t] = piece
                    b = Board(men, "b" if white else "w")
                    if not b.in_check(white):
                        out.append(b)
        return out

    def legal(self):
        """A position that can arise: kings apart, no pawn on the first or last rank, the side not
        to move not in check."""
        wk, bk = self.king(True), self.king(False)
        if max(abs(wk[0] - bk[0]), abs(wk[1] - bk[1])) <= 1:
            return False
        if any(m.upper() == "P" and y in (0, 7) for (x, y), m in self.men.items()):
            return False
        return not self.in_check(self.side == "b")

    def fen(self):
        rows = []
        for y in range(7, -1, -1):
            row, empty = "", 0
            for x in range(8):
                m = self.men.get((x, y))
                if m is None:
                    empty += 1
                    continue
                if empty:
                    row += str(empty)
                row += m
                empty = 0
            rows.append(row + (str(empty) if empty else ""))
        return "/".join(rows) + " " + self.side + " - - 0 1"


class Library:
    def __init__(self, folder):
        folder = os.path.join(folder, "")
        self.lib = ctypes.CDLL(os.path.join(folder, "egbbso.so"))
        self.lib.load_egbb_5men(folder.encode(), 32 << 20, 3)

    def score(self, board):
        """The library's score for the side to move, or None."""
        s = self.lib.probe_egbb_5men(0 if board.side == "w" else 1, *self.arguments(board))
        return None if s == NOT_FOUND else s

    def arguments(self, board):
        """The probe's arguments after the side to move: both kings, then piece and square pairs."""
        args, wk, bk = [], 0, 0
        for (x, y), m in board.men.items():
            sq = y * 8 + x
            if m == "K":
                wk = sq
            elif m == "k":
                bk = sq
            else:
                args += [CODES[m], sq]
        args += [0, 0] * (3 - len(args) // 2)
        return [wk, bk] + args

    def fifty(self, board):
        """The fifty-move probe's answer for the side to move, or None."""
        s = self.lib.probe_egbb_fifty(0 if board.side == "w" else 1, *self.arguments(board))
        return None if s == NOT_FOUND else s

    def settled_fifty(self, board):
        """The fifty-move answer of an endgame that has a fifty-move file, waiting as first_score
        does while the library checks that file."""
        for _ in range(300):
            s = self.fifty(board)
            if s is not None:
                return s
            time.sleep(0.1)
        return None

    def first_score(self, board):
        """The score of a group's first position: a large file is checked in the background at
        its first probe and answers only once the check is done."""
        for _ in range(300):
            s = self.score(board)
            if s is not None:
                return s
            time.sleep(0.1)
        return None


def moves_to_mate(score):
    return (MATE - abs(score) + 1) // 2


def white_view(board, score):
    return score if board.side == "w" else -score


def random_board(rng, white, black, side):
    while True:
        squares = rng.sample([(x, y) for x in range(8) for y in range(8)], len(white) + len(black))
        men = {}
        for sq, m in zip(squares, list(white) + [c.lower() for c in black]):
            men[sq] = m
        b = Board(men, side)
        if b.legal():
            return b


def philidor(b):
    """Black's pawn on the fifth rank or lower, White's king on the pawn's file in front of it."""
    (px, py) = next(s for s, m in b.men.items() if m == "p")
    kx, ky = b.king(True)
    return 1 <= py <= 4 and abs(kx - px) <= 1 and ky < py


def wrong_bishop(b):
    """A rook pawn whose promotion square the bishop does not cover."""
    (px, py) = next(s for s, m in b.men.items() if m == "p")
    (bx, by) = next(s for s, m in b.men.items() if m == "b")
    return px in (0, 7) and (px + 0) % 2 != (bx + by) % 2


def pick_won(lib, rng, group, count, seen, within_rule=False):
    name, white, black, _, least = group
    found, tries = [], 0
    while len(found) < count and tries < 200000:
        tries += 1
        b = random_board(rng, white, black, rng.choice("wb"))
        s = lib.score(b) if tries > 1 else lib.first_score(b)
        if s is None:
            return None
        if white_view(b, s) <= 0 or moves_to_mate(s) < least or b.fen() in seen:
            continue
        if within_rule and (lib.settled_fifty(b) or 0) * (1 if b.side == "w" else -1) <= 0:
            continue
        seen.add(b.fen())
        found.append((b, s))
    return found


def pick_drawn(lib, rng, group, count, seen):
    name, white, black, _, rule = group
    found, tries = [], 0
    while len(found) < count and tries < 200000:
        tries += 1
        b = random_board(rng, white, black, "w")
        if rule == "philidor" and not philidor(b):
            continue
        if rule == "wrong_bishop" and not wrong_bishop(b):
            continue
        s = lib.score(b) if tries > 1 else lib.first_score(b)
        if s is None:
            return None
        if s != 0 or b.fen() in seen:
            continue
        # A test of the defence: a third of White's moves or more lose.
        replies = b.moves()
        lost = [r for r in replies if (lib.score(r) or 0) > 0]
        if not replies or 3 * len(lost) < len(replies):
            continue
        seen.add(b.fen())
        found.append((b, s))
    return found


def write(path, picked, rng):
    # Endgames mixed, so that a series cut short still holds each of them.
    rng.shuffle(picked)
    with open(path, "w") as f:
        for name, b, s in picked:
            value = "draw" if s == 0 else "mate %d" % (moves_to_mate(s) if s > 0 else -moves_to_mate(s))
            f.write('%s c0 "%s %s";\n' % (" ".join(b.fen().split()[:4]), name, value))


def choose(lib, rng, groups, total, pick):
    picked, seen, missing = [], set(), 0
    present = []
    for g in groups:
        got = pick(lib, rng, g, g[3], seen)
        if got is None:
            print("positions.py: no file for %s: its %d places go to the others" % (g[0], g[3]), file=sys.stderr)
            missing += g[3]
            continue
        present.append(g)
        picked += [(g[0], b, s) for b, s in got]
    i = 0
    while len(picked) < total and present:
        g = present[i % len(present)]
        got = pick(lib, rng, g, 1, seen)
        picked += [(g[0], b, s) for b, s in got]
        i += 1
    return picked


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=22)
    parser.add_argument("--only", default="")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--name", default="")
    parser.add_argument("--long", action="store_true")
    parser.add_argument("egbb")
    parser.add_argument("out")
    a = parser.parse_args()
    lib = Library(a.egbb)
    rng = random.Random(a.seed)
    os.makedirs(a.out, exist_ok=True)
    only = set(a.only.split(",")) if a.only else None
    won = [g for g in WON if only is None or g[0] in only]
    drawn = [g for g in DRAWN if only is None or g[0] in only]
    prefix = a.name + "-" if a.name else ""
    if a.long:
        groups = [g for g in LONG if only is None or g[0] in only]
        pick = lambda lib, rng, g, n, seen: pick_won(lib, rng, g, n, seen, within_rule=True)
        write(os.path.join(a.out, prefix + "long.epd"), choose(lib, rng, groups, sum(g[3] for g in groups), pick), rng)
        return
    if won:
        write(os.path.join(a.out, prefix + "won.epd"), choose(lib, rng, won, a.count, pick_won), rng)
    if drawn:
        write(os.path.join(a.out, prefix + "drawn.epd"), choose(lib, rng, drawn, a.count, pick_drawn), rng)


if __name__ == "__main__":
    main()
