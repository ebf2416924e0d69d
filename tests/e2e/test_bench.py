"""The console's "bench" and "test" reports, in their exact format.

Waiting input stops each search early (the end of the piped input counts), so both run in
seconds here; their full-length runs are measurements, not tests. A search polls the clock from
its first node, so input already waiting when it starts may stop it before it has finished an
iteration on a busy machine: the first search gets its input only after a few seconds.
"""
import re
import time
import unittest

from harness import SIGNATURE, Engine, run_session

FIRST_SEARCH_S = 3

BENCH_REPORT = [
    rb"variante = normal",
    rb"Searching Mate in 7\.\.\. ",
    rb"r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - - ",
]
BENCH_TAIL = [
    rb"",
    rb"Time: \d+ ms",
    rb"Nodes: -?\d+",
    rb"Nodes per second: -?\d+ \(Score: \d+\.\d{3}\)",
    rb"Score: 1\.000 on Athlon64 x2 4600\+ ",
    rb"",
    rb"Press Return key to continue (brenvik> )?",
]
THINKING = re.compile(rb"^\d+ -?\d+ \d+ \d+ ")


BENCH_TOTAL = re.compile(rb"^(\d+) nodes \d+ nps$")


def first_search_runs_a_while(command, lines):
    """Runs one console command, sends lines and ends the input once the first search has run
    FIRST_SEARCH_S; returns (exit code, the whole output)."""
    engine = Engine()
    engine.send(command)
    time.sleep(FIRST_SEARCH_S)
    for line in lines:
        engine.send(line)
    code = engine.close(timeout=120)
    engine.drain(to_end=True)
    engine.proc.stdout.close()
    return code, "".join(l + "\n" for l in engine.seen).encode("latin-1")


def lines_after_prompt(out):
    """The output from the first prompt on, split at line ends."""
    return out[out.index(b"brenvik> ") + len(b"brenvik> "):].split(b"\n")


class BenchAndTest(unittest.TestCase):
    def test_command_line_bench(self):
        # Test farms run it with nothing on standard input: fixed depths, the same total every
        # run, no prompt and no key to press.
        totals = []
        for args in (["bench"], ["bench", "hash", "32"]):
            code, out = run_session([], args=args, timeout=120)
            self.assertEqual(code, 0)
            lines = out.rstrip(b"\n").split(b"\n")
            self.assertEqual(len([l for l in lines if re.match(rb"^(bench )?position", l)]), 26)
            self.assertNotIn(b"brenvik> ", out)
            self.assertNotIn(b"Press Return", out)
            totals.append(int(BENCH_TOTAL.match(lines[-1]).group(1)))
        self.assertEqual(totals, [SIGNATURE, SIGNATURE])

    def test_bench_report(self):
        # The empty line is the Return key the report waits for; it must not run bench again.
        code, out = first_search_runs_a_while("bench", [""])
        self.assertEqual(code, 0)
        lines = lines_after_prompt(out)
        for i, pattern in enumerate(BENCH_REPORT):
            self.assertRegex(lines[i], b"^" + pattern + b"$")
        rest = lines[len(BENCH_REPORT):]
        thinking = 0
        while rest and THINKING.match(rest[0]):
            thinking += 1
            rest = rest[1:]
        self.assertGreater(thinking, 0, "no thinking lines")
        for i, pattern in enumerate(BENCH_TAIL):
            self.assertRegex(rest[i], b"^" + pattern + b"$")
        self.assertEqual(out.count(b"Searching Mate in 7"), 1)

    def test_test_positions(self):
        code, out = first_search_runs_a_while("test", [])
        self.assertEqual(code, 0)
        out = b"\n".join(lines_after_prompt(out))
        labels = re.findall(rb"^Posici\xf3n (\d+):$", out, re.M)
        self.assertEqual(labels, [str(i).encode() for i in range(1, 26)])
        self.assertNotIn("Posición".encode("utf-8"), out)
        # Each label is followed by its search's thinking output and an empty line; the later
        # searches start with the end of input waiting and may stop before their first line.
        blocks = re.split(rb"^Posici\xf3n \d+:\n", out, flags=re.M)[1:]
        self.assertTrue(THINKING.match(blocks[0]), blocks[0][:80])
        for i, block in enumerate(blocks, 1):
            lines = block.split(b"\n")
            first_empty = lines.index(b"")
            self.assertTrue(all(THINKING.match(l) for l in lines[:first_empty]), "position %d" % i)


if __name__ == "__main__":
    unittest.main()
