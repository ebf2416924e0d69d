"""Hostile set-ups and inputs: refused positions, edit mode, large tables, broken output, console
counts that must stop. Xboard cases run through the xboard sessions' driver."""
import os
import re
import resource
import subprocess
import tempfile
import time
import unittest

import test_uci
import test_xboard
from harness import BIN, Engine, console_session

START_MOVE_KEPT = ["e2e4", ("gone", "Illegal move")]

# Positions no game can reach; each is refused and the start position stays.
UNREACHABLE = [
    ("two_white_kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"),
    ("no_king", "8/8/8/8/8/8/8/4K3 w - - 0 1"),
    ("seventeen_men", "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 w - - 0 1"),
    ("pawn_on_first_rank", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1"),
    ("pawn_on_last_rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"),
    ("side_not_to_move_in_check", "4k3/8/8/8/8/8/8/4K2r b - - 0 1"),
    ("nine_pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"),
    ("crowded_queens", "QQQQQ3/Q5KQ/Q4Q1k/Q6Q/Q6Q/Q6Q/Q6Q/1QQQQQQQ w - - 0 1"),
    # pychess ends an analysis with "exit" and this board; it hides only a refusal naming it.
    ("empty_board", "8/8/8/8/8/8/8/8 w - - 0 1"),
]

HOSTILE_XBOARD = [
    # The refusal names the board as it came.
    ("setboard_" + name, ["new", "force", "setboard " + fen,
                          ("wait", r"^tellusererror Illegal position: %s$" % re.escape(fen))]
     + START_MOVE_KEPT) for name, fen in UNREACHABLE
] + [
    # Edit mode as GUIs use it when setboard is not available: the right position, castling
    # rights for kings and rooks on their start squares, the side to move kept.
    ("edit_mate_in_one", ["new", "force", "edit", "#", "Kb6", "Rh1", "c", "Ka8", ".", "sd 3", "go",
                          ("wait", r"^move h1h8$"), ("wait", r"^1-0 \{White mates\}$")]),
    ("edit_castling_rights", ["new", "force", "edit", "#", "Ke1", "Rh1", "Pa2", "c", "Ke8", "Pa7", ".",
                              "e1g1", "a7a6", ("gone", "Illegal")]),
    ("edit_no_rights_off_start", ["new", "force", "edit", "#", "Ke1", "Rh2", "c", "Ke8", ".", "e1g1",
                                  ("wait", r"^Illegal move: e1g1$")]),
    ("edit_black_to_move", ["new", "force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", "Pa7", ".", "a7a5",
                            ("gone", "Illegal")]),
    ("edit_square_cleared", ["new", "force", "edit", "xe2", ".", "e1e2", ("gone", "Illegal")]),
    ("edit_unreachable_refused", ["new", "force", "edit", "#", "Ke1", "Rh1", "Ra1", "Pb2", ".",
                                  ("wait", r"^tellusererror Illegal position: 8/8/8/8/8/8/1P6/R3K2R w KQ -$")]
     + START_MOVE_KEPT),
    ("edit_left_by_other_command", ["new", "force", "edit", "ping 4", ("wait", r"^pong 4$")] + START_MOVE_KEPT),
]


class HostileXboardSessions(test_xboard.XboardSessions):
    def test_sessions(self):
        for name, script in HOSTILE_XBOARD:
            with self.subTest(name):
                self.run_script(name, script)


HOSTILE_UCI = [
    ("position_" + name, ["position fen " + fen, ("wait", r"^info string illegal position, position kept: "),
                          "go depth 1", ("wait", r"^bestmove [a-h][27][a-h][3-6]$")])
    for name, fen in UNREACHABLE[:3]
]


class HostileUciSessions(test_uci.UciSessions):
    def test_sessions(self):
        for name, script in HOSTILE_UCI:
            with self.subTest(name):
                self.run_script(name, script)


def thinking(lines):
    """(depth, score, nodes, main line) of each thinking line: all but the time."""
    out = []
    for line in lines:
        parts = line.split()
        if len(parts) > 4 and re.match(r"^\d+$", parts[0]):
            out.append((parts[0], parts[1], parts[3], " ".join(parts[4:])))
    return out


def available_memory_kb():
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Tables(unittest.TestCase):
    FEN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1"

    def test_new_game_searches_as_a_fresh_program(self):
        # Cleared tables: the same search after "new" gives the same tree as the first one.
        engine = Engine()
        runs = []
        try:
            engine.send("xboard")
            engine.send("post")
            for _ in range(2):
                engine.send("new")
                engine.send("force")
                engine.send("setboard " + self.FEN)
                engine.send("sd 6")
                start = len(engine.seen)
                engine.send("go")
                engine.expect_prefix("move ", timeout=120)
                runs.append(thinking(engine.seen[start:]))
        finally:
            engine.send("quit")
            engine.close()
        self.assertTrue(runs[0])
        self.assertEqual(runs[0], runs[1])

    def session_with_tables(self, mb, limit_bytes=None, lines=("xboard", "protover 2")):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "brenvik.ini"), "w") as f:
                f.write("ownbook off\nhash %d\necache %d\n" % (mb, mb))

            def limit():
                if limit_bytes:
                    resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))

            proc = subprocess.Popen([BIN], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=tmp,
                                    preexec_fn=limit)
            start = time.monotonic()
            try:
                proc.stdin.write(("\n".join(lines) + "\n").encode())
                proc.stdin.flush()
            except BrokenPipeError:
                pass  # the program may have ended already (out of memory): its output tells
            first_done = None
            out = []
            for raw in proc.stdout:
                out.append(raw.decode("latin-1").rstrip("\n"))
                if first_done is None and out[-1].endswith("feature done=1"):
                    first_done = time.monotonic() - start
                    proc.stdin.close()
            code = proc.wait(timeout=120)
            proc.stdout.close()
            if not proc.stdin.closed:
                try:
                    proc.stdin.close()
                except BrokenPipeError:
                    pass
            return code, out, first_done

    def test_out_of_memory_message(self):
        with open(BIN, "rb") as f:
            if b"__asan_init" in f.read():
                self.skipTest("the sanitizer's own memory does not fit an address-space limit")
        code, out, _ = self.session_with_tables(4095, limit_bytes=1 << 30)
        self.assertEqual(code, 1)
        self.assertIn("Out of memory allocating hash or evalcache.", out)

    def test_large_tables_start_at_once(self):
        # Both tables at their largest: the GUI's feature wait must not run out while they clear.
        if available_memory_kb() < 10 * 1024 * 1024:
            self.skipTest("needs 10 GB of available memory")
        code, out, first_done = self.session_with_tables(4095, lines=("xboard", "protover 2", "new"))
        if "Out of memory allocating hash or evalcache." in out:
            self.skipTest("the memory went to other programs meanwhile")
        self.assertEqual(code, 0, out[-5:])
        self.assertIsNotNone(first_done, out[-5:])
        self.assertLess(first_done, 5.0)


class BrokenOutput(unittest.TestCase):
    def test_closed_output_ends_the_program(self):
        # SIGPIPE ignored, as some GUIs start engines: the failed write must end the analysis.
        proc = subprocess.Popen([BIN], stdin=subprocess.PIPE, stdout=subprocess.PIPE, restore_signals=False,
                                cwd=tempfile.gettempdir())
        try:
            proc.stdin.write(b"xboard\nnew\npost\nanalyze\n")
            proc.stdin.flush()
            proc.stdout.readline()
            proc.stdout.close()
            self.assertEqual(proc.wait(timeout=60), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.stdin.close()


class HostileConsole(unittest.TestCase):
    CASES = [
        # (name, lines, expected text in the output, unexpected text)
        ("perft_unreachable", ["perft 2 " + UNREACHABLE[0][1]], "Illegal position: ", "Performance Test"),
        ("eval_unreachable", ["eval " + UNREACHABLE[5][1]], "Illegal position: ", "material"),
        ("perft_64_then_quit", ["perft 64", "quit"], "stopped by input", None),
        ("perft_64_end_of_input", ["perft 64"], "stopped by the end of input", None),
    ]

    def test_sessions(self):
        for name, lines, wanted, unwanted in self.CASES:
            with self.subTest(name):
                code, _, prompts = console_session(lines, timeout=600)
                text = "".join(prompts)
                self.assertEqual(code, 0)
                self.assertIn(wanted, text)
                if unwanted:
                    self.assertNotIn(unwanted, text)

    def test_bench_wait_reads_the_whole_line(self):
        # The line typed at "Press Return" is used up whole: no rest of it runs as a command.
        code, _, prompts = console_session(["bench", "quit"], timeout=600)
        self.assertEqual(code, 0)
        self.assertIn("Press Return key to continue", prompts[0])
        self.assertEqual(len(prompts), 2, prompts)


if __name__ == "__main__":
    unittest.main()
