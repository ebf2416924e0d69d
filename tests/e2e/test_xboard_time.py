"""Time controls as GUIs send them, over pipes: one table of scripted sessions.

Before each search the engine writes its limits as a comment line GUIs pass over:
"# limits depth D soft S extend E hard H nodes N legal L" (milliseconds; L legal moves).
Each script runs after "xboard", "new" and "post" through harness.Session (its steps: "line"
sent, ("wait", regex[, s]), ("quiet", regex) and the others named there), with steps of its own:
  ("limits", d, s, e, h) read to the next limits line; it must show these numbers (and marks it)
  ("depth", n)          read to the engine's move; the deepest thinking line since the mark (the
                        last limits line) must be n plies deep
"""
import re
import unittest

from harness import Engine, run_script

NO = 33554432
MOVE = r"^move [a-h][1-8][a-h][1-8][qrbn]?$"
BLACK_MOVE = r"^move [a-h][78][a-h][1-8]$"
THINKING = r"^\d+ -?\d+ \d+ \d+ "
WHITE_PV = THINKING + r"[a-h][12][a-h][1-8]"
BLACK_PV = THINKING + r"[a-h][78][a-h][1-8]"
# A crowded position whose first iteration used to run for most of a minute without a poll.
CROWDED = "setboard 1R1b3b/1n1Pqp2/2rP1Npp/3PknPQ/1Pp3pP/n1RP1P2/2Bp1K2/q3B1r1 w - - 0 1"
ROOK_ENDING = "setboard 8/8/4k3/8/8/4K3/4R3/8 w - - 0 1"

CASES = [
    # What stays: 40 moves in 5 minutes, the engine Black at hply 1.
    ("forty_moves_in_five_minutes", ["level 40 5 0", "time 30000", "otim 30000", "e2e4",
                                     ("limits", 99, 3746, 11238, 61163)]),
    # 1: the base as minutes:seconds and a decimal increment; the increment rule applies.
    ("ten_seconds_plus_a_tenth", ["level 0 0:10 0.1", "time 1000", "otim 1000", "e2e4",
                                  ("limits", 99, 211, 634, 1692)]),
    ("one_second_plus_a_hundredth", ["level 0 1 0.01", "time 100", "otim 100", "e2e4",
                                     ("limits", 49, 16, 49, 132)]),
    # Increment-only, as Knights plays: "level 40 0 1" and never "time". The first move lives on
    # the increment; the own clock then holds what the move left of it, and "new" starts it again.
    ("increment_only_own_clock", ["level 40 0 1", "e2e4", ("limits", 49, 375, 700, 700), ("wait", BLACK_MOVE),
                                  "d2d4", ("limits", 49, 375, 750, 750), ("wait", MOVE),
                                  "new", "e2e4", ("limits", 49, 375, 700, 700)]),
    # 2: "st" stays in force over "time": the move time less a small margin, capped only by a
    # clock below it (less the reserve).
    ("st_over_time", ["st 1", "time 100", "otim 100", "e2e4", ("limits", 99, 950, 950, 950), ("wait", BLACK_MOVE),
                      "time 50", "otim 100", "g1f3", ("limits", 99, 200, 200, 200)]),
    ("st_decimal", ["st 0.25", "e2e4", ("limits", 99, 200, 200, 200)]),
    # 3: "sd N" searches exactly N plies and stays over "time" and "level".
    ("sd_over_time", ["sd 5", "level 0 5 0", "time 30000", "otim 30000", "e2e4",
                      ("limits", 5, 3746, 11238, 61163), ("depth", 5), "time 30000", "g1f3", ("limits", 5, 3746, 11238, 61163),
                      ("depth", 5)]),
    ("sd_alone", [ROOK_ENDING, "sd 3", "go", ("limits", 3, NO, NO, NO), ("depth", 3)]),
    # 4: "?" makes the engine move now and keep playing; at other times it does nothing.
    ("move_now_keeps_side", ["st 30", "e2e4", ("wait", THINKING), "?", ("wait", BLACK_MOVE), "st 1", "g1f3",
                             ("wait", MOVE)]),
    ("move_now_when_waiting", ["?", "sd 2", "e2e4", ("wait", BLACK_MOVE)]),
    # 5: lines sent while analysing are carried out and the analysis follows the position.
    ("analysis_follows_the_position", ["analyze", ("limits", 99, NO, NO, NO), ("wait", WHITE_PV),
                                       "e2e4", ("wait", BLACK_PV), "undo", ("wait", WHITE_PV),
                                       "usermove d2d4", ("wait", BLACK_PV), "new", ("wait", WHITE_PV),
                                       "force", ROOK_ENDING.replace(" w ", " b "), ("wait", THINKING + "e6"),
                                       "edit", "#", "Kh1", "Ph2", "c", "Ka8", ".", ("wait", THINKING + "a8"),
                                       ".", "exit", ("quiet", MOVE)]),
    ("analysis_after_hint_has_no_time_limit", ["hint", ("wait", r"^Hint: "), "analyze", ("limits", 99, NO, NO, NO),
                                               ("wait", THINKING), "exit"]),
    # 6: no limit of the increment rule passes the clock less the reserve.
    ("hard_limit_within_the_clock", ["level 0 1 2", "time 700", "otim 700", "e2e4", ("limits", 99, 1111, 3334, 6700)]),
    # Input and the hard limit are seen from the first node; a legal move is always given.
    ("crowded_st_0", [CROWDED, "st 0", "go", ("limits", 99, 0, 0, 0), ("wait", MOVE, 10)]),
    ("crowded_ping_at_once", [CROWDED, "st 60", "go", "ping 9", ("wait", MOVE, 10), ("wait", r"^pong 9$")]),
    # Blank lines do nothing: they never repeat the "undo" before them.
    ("blank_lines", ["force", "e2e4", "e7e5", "undo", "", "   ", "\t", "\x00", " \r", "e7e5", ("quiet", "Illegal"),
                     "undo", "undo", "e2e4", ("quiet", "Illegal")]),
]


def limits(session, *numbers):
    line = session.program.expect_prefix("# limits", timeout=60)
    session.mark = len(session.program.seen)
    want = "# limits depth %d soft %d extend %d hard %d nodes 0 legal " % numbers
    session.test.assertTrue(line.startswith(want), "%s: %s" % (session.name, line))


def depth(session, n):
    session.wait(MOVE)
    depths = [int(l.split()[0]) for l in session.program.seen[session.mark:] if re.match(THINKING, l)]
    session.test.assertEqual(max(depths), n, session.name)


START = ["xboard", ("wait", r"^EgbbProbe not Loaded!$"), "new", "post", ("mark",)]


class XboardTimeSessions(unittest.TestCase):
    def run_script(self, name, script):
        run_script(self, name, START + script, steps={"limits": limits, "depth": depth})

    def test_sessions(self):
        for name, script in CASES:
            with self.subTest(name):
                self.run_script(name, script)

    def test_prompt_line_ends_before_the_first_protocol_line(self):
        # 7: the console's prompt has no line end; entering xboard mode writes one first.
        engine = Engine()
        try:
            engine.send("xboard")
            first = engine.expect_prefix("brenvik>")
            second = engine.expect(lambda l: True)
            self.assertEqual(first, "brenvik> ")
            self.assertRegex(second, r"^Missing obliged file")
        finally:
            engine.send("quit")
            self.assertEqual(engine.close(), 0)


if __name__ == "__main__":
    unittest.main()
