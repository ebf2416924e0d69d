"""Whole games under a real GUI: Debian's xboard in match mode under Xvfb.

One standard game against Debian's fairymax and one Chess960 game of brenvik against itself,
both at 20 s + 0.2 s with legality testing and flag calling on. The saved PGN must show a
finished game that ended on the board, never by an illegal move, a time forfeit or a crash.
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

from harness import BIN

HERE = os.path.dirname(os.path.abspath(__file__))
FILTER = os.path.join(HERE, "..", "..", "tools", "soak", "engine_filter.py")


def find_program(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games")


XBOARD = find_program("xboard")
XVFB_RUN = shutil.which("xvfb-run")
FAIRYMAX = find_program("fairymax")

# Words of a termination comment that mean the game did not end on the board.
BAD_ENDING = re.compile(r"illegal|forfeit|time|crash|error|exit|disconnect|stall|abort|lost contact", re.I)
RESULT = re.compile(r'^\[Result "([^"]*)"\]', re.M)
# The last comment before the result token that closes the move text.
TERMINATION = re.compile(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$")


def play_match(folder, first, second, extra, ini=""):
    """Plays one xboard match game in folder; returns (pgn text, debug log text)."""
    with open(os.path.join(folder, "brenvik.ini"), "w") as f:
        f.write(ini)
    pgn = os.path.join(folder, "game.pgn")
    debug = os.path.join(folder, "xboard.debug")
    command = [XVFB_RUN, "-a", "-s", "-screen 0 1024x768x24", XBOARD,
               "-settingsFile", "/dev/null", "-saveSettingsOnExit", "false",
               "-fcp", first, "-fd", folder, "-scp", second, "-sd", folder,
               "-mg", "1", "-tc", "0:20", "-inc", "0.2",
               "-saveGameFile", pgn, "-autoCallFlag", "true", "-testLegality", "true",
               "-xexit", "-debug", "-nameOfDebugFile", debug, *extra]
    subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=400)
    texts = []
    for path in (pgn, debug):
        text = ""
        if os.path.exists(path):
            with open(path, encoding="latin-1") as f:
                text = f.read()
        texts.append(text)
    return texts


@unittest.skipUnless(XBOARD and XVFB_RUN and FAIRYMAX, "xboard, xvfb-run or fairymax is not installed")
class GuiGames(unittest.TestCase):
    GAMES = [
        # (name, second engine, extra xboard options, brenvik.ini)
        ("standard_vs_fairymax", "%s %s" % (FILTER, FAIRYMAX), ["-xponder"], ""),
        # xboard writes Chess960 castling rights as rook files; the default settings read them.
        ("chess960_self_play", BIN, ["-variant", "fischerandom", "-ponder"], ""),
    ]

    def test_games(self):
        results = {}
        with tempfile.TemporaryDirectory() as tmp:
            def run(name, second, extra, ini):
                folder = os.path.join(tmp, name)
                os.mkdir(folder)
                results[name] = play_match(folder, os.path.abspath(BIN), second, extra, ini)

            threads = [threading.Thread(target=run, args=game) for game in self.GAMES]
            for t in threads:
                t.start()
            for t in threads:
                t.join()

        for name, _, _, _ in self.GAMES:
            with self.subTest(name):
                pgn, debug = results[name]
                result = RESULT.search(pgn)
                self.assertIsNotNone(result, "%s: no saved game" % name)
                self.assertIn(result.group(1), ("1-0", "0-1", "1/2-1/2"), "%s: unfinished game" % name)
                ending = TERMINATION.search(pgn)
                self.assertIsNotNone(ending, "%s: no termination comment:\n%s" % (name, pgn[-500:]))
                self.assertIsNone(BAD_ENDING.search(ending.group(1)), "%s ended: %s" % (name, ending.group(1)))
                self.assertGreaterEqual(len(re.findall(r"\b\d+\.", pgn)), 10, "%s: too short" % name)
                # Neither engine may have refused a move of the game or a command it was sent.
                refusals = [l for l in debug.splitlines() if re.match(r"\d+ <(first|second)\s*: (Illegal|Error)", l)]
                self.assertEqual(refusals, [], name)


if __name__ == "__main__":
    unittest.main()
