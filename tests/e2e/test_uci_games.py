"""A few short cutechess-cli games with brenvik as a UCI engine: no illegal move, time forfeit,
disconnect or stall. Skipped where cutechess-cli cannot be found or built."""
import os
import subprocess
import sys
import unittest

from harness import BIN

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "ucigames", "ucigames.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))
from cutechess import find_cutechess  # noqa: E402


class UciGames(unittest.TestCase):
    def test_short_games(self):
        cutechess = find_cutechess()
        if not cutechess:
            self.skipTest("no cutechess-cli")
        for match in ("fairymax", "stockfish960"):
            with self.subTest(match):
                out = subprocess.run([sys.executable, TOOL, "--engine", BIN, "--cutechess", cutechess, "--games", "2",
                                      "--concurrency", "2", "--tc", "4+0.05", "--only", match],
                                     capture_output=True, text=True, timeout=600)
                if "total games 0" in out.stdout:
                    continue  # the opponent is not installed
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                self.assertIn("bad verdicts 0", out.stdout)


if __name__ == "__main__":
    unittest.main()
