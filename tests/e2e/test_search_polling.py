"""The search's input polling against the real program over pipes: analysis hands every line but
"." to the protocol loop, ends when the input ends, and a waiting line stops a timed search."""
import time
import unittest

from harness import Engine


def is_thinking_line(line):
    parts = line.split()
    return len(parts) >= 5 and all(p.lstrip("-").isdigit() for p in parts[:4])


class SearchPolling(unittest.TestCase):
    def start(self, *commands):
        engine = Engine()
        self.addCleanup(engine.close)
        for c in ("xboard", "protover 2", "new", "post") + commands:
            engine.send(c)
        return engine

    def test_analysis_carries_out_lines_until_exit(self):
        engine = self.start("analyze")
        engine.expect(is_thinking_line)
        engine.send("ping 3")  # stops the analysis, is answered, and the analysis starts again
        engine.expect(lambda l: l == "pong 3", timeout=10)
        engine.expect(is_thinking_line)
        engine.send(".")
        time.sleep(0.3)
        engine.send("  exit")
        engine.send("ping 4")
        engine.expect(lambda l: l == "pong 4", timeout=10)

    def test_analysis_ends_with_the_input(self):
        engine = self.start("analyze")
        engine.expect(is_thinking_line)
        started = time.monotonic()
        self.assertEqual(engine.close(timeout=10), 0)
        self.assertLess(time.monotonic() - started, 5)

    def test_waiting_line_stops_a_timed_search(self):
        engine = self.start("st 60", "go")
        engine.expect(lambda l: is_thinking_line(l) and int(l.split()[0]) >= 3)
        sent = time.monotonic()
        engine.send("?")
        engine.expect_prefix("move ", timeout=10)
        self.assertLess(time.monotonic() - sent, 5)


if __name__ == "__main__":
    unittest.main()
