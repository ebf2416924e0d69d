"""Four search threads over both protocols: stops, ponder, new games and the end of input while
the helpers search. Each session must end with status 0; a ThreadSanitizer build (scripts/test.sh
runs these sessions on one) ends with another status when it sees a race."""
import re
import time
import unittest

from harness import Engine, run_script

BESTMOVE = r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$"
UCI_INFO = r"^info depth \d+ seldepth \d+ score (cp|mate) -?\d+( lowerbound| upperbound)? nodes (\d+) nps \d+ "
MOVE = r"^move [a-h][1-8][a-h][1-8][qrbn]? ?$"
THINKING = r"^(\d+) -?\d+ \d+ (\d+) "

# Scripts for harness.Session: "line" is sent; ("wait", regex) reads until a line matches; ("sleep", s).
UCI = [
    ("depth_and_node_count", ["position startpos", "go depth 7", ("wait", BESTMOVE)]),
    ("stop_infinite", ["position startpos moves e2e4", "go infinite", ("sleep", 0.3), "stop", ("wait", BESTMOVE)]),
    ("ponderhit_then_clock", [
        "setoption name Ponder value true", "position startpos moves e2e4 e7e5",
        "go ponder wtime 3000 btime 3000", ("sleep", 0.3), "ponderhit", ("wait", BESTMOVE)]),
    ("new_game_while_pondering", [
        "position startpos moves d2d4", "go ponder wtime 3000 btime 3000", ("sleep", 0.3), "ucinewgame",
        ("wait", BESTMOVE), "isready", ("wait", r"^readyok$"), "position startpos", "go movetime 300",
        ("wait", BESTMOVE)]),
    ("fewer_threads_between_searches", [
        "setoption name Threads value 2", "position startpos", "go depth 5", ("wait", BESTMOVE),
        "setoption name Threads value 4", "go depth 5", ("wait", BESTMOVE)]),
    ("quit_while_searching", ["position startpos", "go infinite", ("sleep", 0.3)]),
]

XBOARD = [
    ("game_with_ponder", [
        "new", "hard", "post", "level 0 0:20 0", "go", ("wait", MOVE), "g8f6", ("wait", MOVE),
        ("sleep", 0.3), "b8c6", ("wait", MOVE)]),
    ("move_now", ["new", "post", "st 30", "go", ("wait", THINKING), "?", ("wait", MOVE)]),
    ("new_while_pondering", ["new", "hard", "st 1", "e2e4", ("wait", MOVE), ("sleep", 0.3), "new",
                             "ping 9", ("wait", r"^pong 9$")]),
    ("analyze_then_exit", ["new", "post", "analyze", ("wait", THINKING), ("sleep", 0.3), "exit",
                           "ping 10", ("wait", r"^pong 10$")]),
    ("quit_while_thinking", ["new", "st 30", "go", ("sleep", 0.3)]),
]


UCI_START = ["uci", "setoption name Threads value 4", "isready", ("wait", r"^readyok$")]
XBOARD_START = ["xboard", "protover 2", ("wait", r"^feature .* smp=1$"), "cores 4"]


class ThreadSessions(unittest.TestCase):
    def run_script(self, name, script):
        return run_script(self, name, script, timeout=120, close_timeout=120)

    def test_uci(self):
        for name, script in UCI:
            with self.subTest(name):
                seen = self.run_script(name, UCI_START + script).program.seen
                if name == "depth_and_node_count":
                    # The node counts of the lines grow with the search and add up every thread's.
                    counts = [int(re.search(UCI_INFO, l).group(3)) for l in seen if re.search(UCI_INFO, l)]
                    self.assertTrue(counts and counts == sorted(counts), counts)

    def test_xboard(self):
        for name, script in XBOARD:
            with self.subTest(name):
                self.run_script(name, XBOARD_START + script)

    def test_end_of_input_while_helpers_search(self):
        for first in (["uci", "setoption name Threads value 4", "position startpos", "go infinite"],
                      ["xboard", "cores 4", "new", "hard", "post", "st 30", "go"]):
            with self.subTest(first[0]):
                engine = Engine()
                for line in first:
                    engine.send(line)
                engine.expect(lambda l: re.search(UCI_INFO + "|" + THINKING, l), timeout=60)
                closed = time.monotonic()
                self.assertEqual(engine.close(timeout=120), 0)
                self.assertLess(time.monotonic() - closed, 30)


if __name__ == "__main__":
    unittest.main()
