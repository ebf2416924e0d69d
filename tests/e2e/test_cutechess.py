"""Short real games under cutechess-cli against fairymax at tc=10+0.1, st=1 and depth=5, checked
as tools/timecontrol_games.py checks the long ones. Skips where cutechess-cli or fairymax is
missing (tools/cutechess.py says where cutechess-cli is looked for)."""
import os
import sys
import tempfile
import unittest

from harness import BIN

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import cutechess  # noqa: E402
import timecontrol_games  # noqa: E402


class CutechessGames(unittest.TestCase):
    def test_time_controls_against_fairymax(self):
        tool = cutechess.find_cutechess()
        if not tool:
            self.skipTest("no cutechess-cli")
        if "fairymax" not in cutechess.opponents():
            self.skipTest("no fairymax")
        with tempfile.TemporaryDirectory() as root:
            lines, failures = timecontrol_games.check(tool, os.path.abspath(BIN), root, games=1, maxmoves=10)
        self.assertEqual(failures, [], "\n".join(lines))


if __name__ == "__main__":
    unittest.main()
