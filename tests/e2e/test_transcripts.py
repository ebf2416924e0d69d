"""Every line the engine prints in seven fixed-depth sessions (xboard games with undo, set-up
boards and result lines, edit mode; UCI positions, MultiPV, en passant, promotions and Chess960
castling; the console), against the
transcripts in transcripts/, times masked. A difference is a change in what the engine prints:
if it is meant, write them again with
    tools/transcripts/transcripts.py build/brenvik --write-expected tests/e2e/transcripts
"""
import io
import os
import sys
import unittest

import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "transcripts"))
import transcripts  # noqa: E402

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "transcripts")


class Transcripts(unittest.TestCase):
    def test_fixed_sessions_print_what_they_printed(self):
        out = io.StringIO()
        changed = transcripts.check_expected(os.path.abspath(harness.BIN), FOLDER, out)
        self.assertEqual(changed, 0, "lines that differ from tests/e2e/transcripts:\n" + out.getvalue())


if __name__ == "__main__":
    unittest.main()
