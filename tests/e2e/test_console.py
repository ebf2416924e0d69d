"""The console of the real program: help, ignored words, repeats, perft and eval reports."""
import os
import re
import select
import subprocess
import tempfile
import time
import unittest

from harness import BIN, PROMPT, console_session

# Every console command, each on a line of help of its own.
COMMANDS = ["quit", "perft", "bench", "test", "xboard", "uci", "help", "eval", "book"]
# A line of help: the command, its arguments, what it does.
HELP_LINE = re.compile(r"^([a-z]+)( \S+)* - \S")
REPEAT_NOTE = "An empty line repeats the previous command."


def help_commands(text):
    """The commands a help text lists; fails unless it is an empty line, a line per command, the
    note on empty lines and an empty line."""
    lines = text.split("\n")
    assert lines[0] == "" and lines[-3:] == [REPEAT_NOTE, "", ""], "not a help text: %r" % text
    words = [HELP_LINE.match(line) for line in lines[1:-3]]
    assert all(words), "a help line without its command and what it does: %r" % text
    return sorted(m.group(1) for m in words)


KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
CHESS960 = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"
PERFT_LINE = re.compile(r"^(\d+):\t(\d+)\t(\d+)$")


def perft_report(text):
    """(variant, [node counts]) of one perft command's output; fails on any stray line."""
    lines = text.split("\n")
    assert lines[0].startswith("variante = "), text
    assert lines[1:3] == ["Performance Test", "Ply\tSeconds\tNodes"], text
    counts = []
    for i, line in enumerate(lines[3:]):
        m = PERFT_LINE.match(line)
        if not m:
            assert lines[3 + i:] == ["", ""], "perft report must end in one empty line: %r" % text
            break
        assert int(m.group(1)) == i, text
        counts.append(int(m.group(3)))
    return lines[0][len("variante = "):], counts


class ConsoleTest(unittest.TestCase):
    def test_help_and_ignored_words(self):
        code, _, prompts = console_session(["help"])
        self.assertEqual(code, 0)
        help_text = prompts[0]
        self.assertEqual(help_commands(help_text), sorted(COMMANDS))
        cases = [
            ("wrong case and unknown words", ["Help", "QUIT", "frob 1 2", "HELP"], ["", "", "", ""]),
            ("empty line before any command", ["", "   "], ["", ""]),
            ("empty line repeats help", ["help", ""], [help_text, help_text]),
        ]
        for name, lines, outputs in cases:
            with self.subTest(name):
                code, _, prompts = console_session(lines)
                self.assertEqual(code, 0)
                self.assertEqual(prompts, outputs + [""])

    def test_every_command_of_help_does_something(self):
        # The quick ones answer at the prompt; xboard and uci leave it for their protocol (quit:
        # test_quit_ends_with_status_0; bench and test: test_bench.py).
        code, _, prompts = console_session(["perft 1", "eval", "book", "help"])
        self.assertEqual(code, 0)
        self.assertTrue(all(prompts[:4]), prompts)
        for protocol, answer in (("xboard", "pong 1"), ("uci", "uciok")):
            with self.subTest(protocol):
                code, _, prompts = console_session([protocol, "ping 1", "help"])
                self.assertEqual(code, 0)
                self.assertEqual(len(prompts), 1, prompts)
                self.assertIn(answer, prompts[0].split("\n"), prompts)

    def test_prompt_reaches_a_pipe_before_input(self):
        # A person (or a script) waits for the prompt before typing; it must not sit in a buffer.
        with tempfile.TemporaryDirectory() as tmp:
            proc = subprocess.Popen([BIN], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=tmp)
            try:
                seen = b""
                end = time.monotonic() + 30
                while not seen.endswith(PROMPT.encode()) and time.monotonic() < end:
                    ready, _, _ = select.select([proc.stdout], [], [], 1)
                    if ready:
                        chunk = os.read(proc.stdout.fileno(), 4096)
                        if not chunk:
                            break
                        seen += chunk
                self.assertTrue(seen.endswith(PROMPT.encode()), seen)
                proc.stdin.write(b"quit\n")
                proc.stdin.close()
                self.assertEqual(proc.wait(timeout=30), 0)
            finally:
                if proc.poll() is None:
                    proc.kill()
                proc.stdout.close()

    def test_quit_ends_with_status_0(self):
        code, _, prompts = console_session(["quit", "help"])
        self.assertEqual(code, 0)
        self.assertEqual(prompts, [""], "nothing runs after quit")

    def test_xboard_never_returns_to_the_prompt(self):
        for name, lines in [("quit", ["xboard", "quit", "help"]), ("end of input", ["xboard"])]:
            with self.subTest(name):
                code, _, prompts = console_session(lines)
                self.assertEqual(code, 0)
                self.assertEqual(len(prompts), 1, "no prompt after xboard")
                # The prompt's line ends before the first protocol line, so a GUI reads that whole.
                self.assertRegex(prompts[0], r"^\n[^\n]")
                self.assertNotIn("Switch to XBoard mode", prompts[0])

    def test_perft_reports(self):
        cases = [
            ("depth 0", "perft 0", "normal", [1]),
            ("depth 3", "perft 3", "normal", [1, 20, 400, 8902]),
            ("negative depth: header only", "perft -1", "normal", []),
            ("no depth: five", "perft", "normal", [1, 20, 400, 8902, 197281, 4865609]),
            ("FEN", "perft 3 " + KIWIPETE, "normal", [1, 48, 2039, 97862]),
            ("FEN without move numbers", "perft 2 " + KIWIPETE.rsplit(" ", 2)[0], "normal", [1, 48, 2039]),
            ("Chess960 FEN", "perft 3 " + CHESS960, "fischerandom", [1, 21, 528, 12189]),
            ("endgame FEN with en passant", "perft 4 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "normal",
             [1, 14, 191, 2812, 43238]),
        ]
        for name, line, variant, counts in cases:
            with self.subTest(name):
                code, _, prompts = console_session([line])
                self.assertEqual(code, 0)
                self.assertEqual(len(prompts), 2)
                self.assertEqual(perft_report(prompts[0]), (variant, counts))

    def test_perft_repeats_and_restores(self):
        # The Chess960 set-up must not leave its castling notation or variant behind.
        code, _, prompts = console_session(["perft 2 " + CHESS960, "", "perft 2"])
        self.assertEqual(code, 0)
        self.assertEqual(perft_report(prompts[0]), ("fischerandom", [1, 21, 528]))
        self.assertEqual(perft_report(prompts[1]), ("fischerandom", [1, 21, 528]))
        self.assertEqual(perft_report(prompts[2]), ("normal", [1, 20, 400]))

    def test_perft_depth_is_limited(self):
        # White is mated, so every level past 0 is empty and even the deepest count is instant.
        mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"
        code, _, prompts = console_session(["perft 100000 " + mated])
        self.assertEqual(code, 0)
        note, _, report = prompts[0].partition("\n")
        self.assertEqual(note, "perft: depth 100000 is too deep, counting to 64")
        self.assertEqual(perft_report(report), ("normal", [1] + [0] * 64))

    def test_malformed_fen(self):
        for fen in ["notafen", "rnbqkbnr/pppppppp/8/8 w", "8/8/8/8/8/8/8/8/8/8/8 w - -", "x" * 240]:
            with self.subTest(fen[:20]):
                code, _, prompts = console_session(["perft 2 " + fen, "eval " + fen, "perft 1"])
                self.assertEqual(code, 0)
                for out in prompts[:2]:
                    first = out.split("\n")[0]
                    self.assertTrue(first.startswith("Malformed FEN: "), out)
                    self.assertNotIn("Performance Test", out)
                self.assertEqual(perft_report(prompts[2]), ("normal", [1, 20]))

    def test_eval(self):
        start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
        code, _, prompts = console_session(
            ["eval", "eval " + start, "eval " + KIWIPETE, "perft 1 " + KIWIPETE, "eval"])
        self.assertEqual(code, 0)
        fresh, given_start, given_kiwipete, _, after_perft = prompts[:5]
        self.assertTrue(fresh.startswith("eval "), fresh)
        self.assertEqual(fresh, given_start, "before any set-up the initial position is evaluated")
        self.assertTrue(given_kiwipete.startswith("eval "), given_kiwipete)
        self.assertNotEqual(given_kiwipete, given_start)
        self.assertEqual(after_perft, given_kiwipete, "without a FEN the current position is evaluated")

    def test_long_line_is_read_in_pieces(self):
        code, _, prompts = console_session(["x" * 600, "help"])
        self.assertEqual(code, 0)
        self.assertEqual(help_commands(prompts[-2]), sorted(COMMANDS))


if __name__ == "__main__":
    unittest.main()
