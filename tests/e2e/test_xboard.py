"""Scripted xboard sessions against the real binary, one table of cases.

Each script runs after "xboard" through harness.Session (its steps: "line" sent, "wait",
"quiet", "gone" and the others named there), with one step of its own:
  ("reply_to_move", line) wait for the engine's move, then send line (a move legal after any reply)
"""
import re
import unittest

from harness import Engine, run_script

MOVE = r"^move [a-h][1-8][a-h][1-8][qrbn]?$"
WHITE_MOVE = r"^move [a-h][12][a-h][1-8]$"
BLACK_MOVE = r"^move [a-h][78][a-h][1-8]$"
THINKING = r"^\d+ -?\d+ \d+ \d+ "
ANY = r"."
START = ["xboard", ("wait", r"^EgbbProbe not Loaded!$")]

# White's only legal move is castling short: king g1 stays, rook h1 goes to f1.
FRC_ONLY_CASTLE = "setboard k4r2/8/8/8/8/7p/7P/6KR w K - 0 1"
# White to move; e7e8 as a queen or rook mates, as a knight does not.
PROMOTION = "setboard k7/4P3/1K6/8/8/8/8/8 w - - 0 1"
# Black to move and stalemated.
STALEMATE = "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
KNIGHT_SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
# White mates only by castling short: the king on g1 takes g2 from the black king on f3.
CASTLE_MATE = "setboard 8/8/7B/5N2/8/2N2k1P/8/4K2R w K - 0 1"
CASTLES = "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"

CASES = [
    ("features", ["protover 2", ("wait", r"^feature done=0$"),
                  ("wait", r'^feature myname="Brenvik v\.4\.89" ping=1 setboard=1 draw=0 sigint=0 '
                           r'sigterm=0 variants="normal,nocastle,fischerandom" colors=0 ics=1 analyze=1 memory=1 smp=1$'),
                  ("wait", r"^feature done=1$"), "rejected", ("quiet", ANY)]),
    ("silent_commands", ["xboard", "accepted", "post", "nopost", "otim 100", "name Someone",
                         "rating 2000 1800", "computer", "random", "edit", "bk", "exit", ".", "ics freechess",
                         "level 40 5 0", "st 2", "sd 3", "time 3000", "hard", "easy", ("quiet", ANY)]),
    ("ping", ["ping 7", ("wait", r"^pong 7$")]),
    ("new_then_move", ["new", "sd 3", "e2e4", ("wait", BLACK_MOVE)]),
    ("new_then_go", ["new", "sd 3", "go", ("wait", WHITE_MOVE)]),
    ("black_command", ["new", "force", "sd 3", "black", ("quiet", MOVE), "e7e5", ("wait", WHITE_MOVE)]),
    ("force_mode", ["new", "force", "e2e4", "e7e5", "g1f3", ("quiet", MOVE + "|Illegal"), "sd 3", "go",
                    ("wait", BLACK_MOVE)]),
    ("two_engine_moves", ["new", "sd 3", "e2e4", ("reply_to_move", "g1f3"), ("wait", MOVE)]),
    ("promotion_lower", ["force", PROMOTION, "e7e8q", ("wait", r"^1-0 \{White mates\}$"), ("gone", "Illegal")]),
    ("promotion_upper", ["force", PROMOTION, "e7e8Q", ("wait", r"^1-0 \{White mates\}$"), ("gone", "Illegal")]),
    ("promotion_rook", ["force", PROMOTION, "e7e8R", ("wait", r"^1-0 \{White mates\}$")]),
    ("promotion_knight", ["force", PROMOTION, "e7e8n", ("gone", "mates|Illegal")]),
    ("promotion_without_letter", ["force", PROMOTION, "e7e8", ("wait", r"^Illegal move: e7e8$"),
                                  "e7e8q", ("wait", r"^1-0 \{White mates\}$")]),
    ("castling_words", [CASTLES, "O-O", "O-O-O", "e1e2", ("wait", r"^Illegal move: e1e2$"),
                        "f1f5", "d8d4", ("gone", r"Illegal move: (O-O|f1f5|d8d4)")]),
    ("castling_in_coordinates", [CASTLES, "e1c1", "e8g8", "d1d5", "f8f4", ("gone", "Illegal")]),
    ("castling_through_check", ["setboard r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "O-O",
                                ("wait", r"^Illegal move: O-O$")]),
    ("chess960_castle_output", ["variant fischerandom", FRC_ONLY_CASTLE, "sd 3", ("quiet", MOVE), "go",
                                ("wait", r"^move O-O$")]),
    ("normal_castle_output", [CASTLE_MATE, "sd 4", "go", ("wait", r"^move e1g1$"), ("wait", r"^1-0 \{White mates\}$")]),
    ("undo_and_remove", ["new", "force", "undo", "e2e4", "undo", "e2e4", "remove", "e7e5", "remove", "e2e4",
                         ("gone", "Illegal")]),
    ("undo_gives_engine_the_move", ["new", "sd 3", "e2e4", ("wait", BLACK_MOVE), "undo", ("wait", BLACK_MOVE)]),
    ("setboard_then_go", ["setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "sd 3", ("quiet", MOVE), "go",
                          ("wait", WHITE_MOVE)]),
    # Boards without kings: refused, the game goes on.
    ("setboard_short_and_odd", ["setboard", "setboard 8/8", "setboard 8/8/8/8 w", ("quiet", "Illegal move"),
                                "new", "e2e4", ("gone", "Illegal move")]),
    ("hint", ["new", "hint", ("wait", r"^Hint: [a-h][1-8][a-h][1-8]$"), ("quiet", MOVE)]),
    ("analyze_until_exit", ["new", "analyze", ("wait", THINKING), "ping 5", ("wait", r"^pong 5$"), ".", "exit",
                            ("gone", r"Illegal|Error"), "e2e4", ("quiet", MOVE + "|Illegal|" + THINKING)]),
    ("usermove", ["force", "usermove e2e4", "usermove e2e4", ("wait", r"^Illegal move: e2e4$"), "usermove e7e5",
                  ("gone", r"Error|Illegal move: e7e5")]),
    ("unknown_words", ["usermov e2e4", ("wait", r"^Error \(unknown command\): usermov$"),
                       "Quit", ("wait", r"^Error \(unknown command\): Quit$")]),
    ("rank_digit_nine", ["new", "force", "e9e4", ("wait", r"^Illegal move: e9e4$"), "e2e4", ("gone", "Illegal move: e2e4")]),
    ("illegal_move", ["new", "force", "e2e5", ("wait", r"^Illegal move: e2e5$"), "e1e2",
                      ("wait", r"^Illegal move: e1e2$")]),
    ("fools_mate_result", ["new", "force", "f2f3", "e7e5", "g2g4", "d8h4", ("wait", r"^0-1 \{Black mates\}$")]),
    ("no_legal_move_waits", [STALEMATE, "go", ("quiet", MOVE), ("quiet", MOVE)]),
    ("numbers_missing", ["level", "st", "sd", "time", "ping", ("wait", r"^pong 0$"), "new", "go",
                         ("wait", WHITE_MOVE)]),
    ("long_line", ["x" * 700, ("wait", r"^Error \(line too long\): x{255}$"), ("quiet", r"^Illegal|^Error")]),
    # The game history is full well before its end: further moves are refused, the engine goes on.
    ("history_full", ["new", "force"] + KNIGHT_SHUFFLE * 992 + ["g1f3", ("wait", r"^Illegal move: g1f3$"),
                                                                "go", ("quiet", MOVE), "ping 8", ("wait", "^pong 8$")]),
    # Traffic during the engine's own search stops it; harmless lines leave the engine its side.
    ("ping_mid_think", ["new", "post", "st 30", "e2e4", ("wait", THINKING), "ping 3", ("wait", BLACK_MOVE),
                        ("wait", r"^pong 3$"), "st 1", "g1f3", ("wait", MOVE)]),
    ("time_mid_think", ["new", "post", "st 30", "e2e4", ("wait", THINKING), "time 1000", "otim 1000",
                        ("wait", BLACK_MOVE), "st 1", "g1f3", ("wait", MOVE)]),
    ("pondering", ["hard", "new", "sd 3", "e2e4", ("wait", BLACK_MOVE), "g1f3", ("wait", MOVE)]),
]


def reply_to_move(session, line):
    session.wait(MOVE)
    session.send(line)


class XboardSessions(unittest.TestCase):
    def run_script(self, name, script):
        run_script(self, name, START + script, steps={"reply_to_move": reply_to_move})

    def test_sessions(self):
        for name, script in CASES:
            with self.subTest(name):
                self.run_script(name, script)


class XboardEndOfInput(unittest.TestCase):
    """The engine ends when its GUI goes away, whatever it is doing."""

    CASES = [
        ("waiting", ["new"], []),
        ("thinking", ["new", "post", "st 60", "go"], [THINKING]),
        ("pondering", ["hard", "post", "new", "st 1", "e2e4"], [BLACK_MOVE, THINKING]),
        ("analysing", ["new", "analyze"], [THINKING]),
    ]

    def test_end_of_input(self):
        for name, lines, waits in self.CASES:
            with self.subTest(name):
                engine = Engine()
                engine.send("xboard")
                for line in lines:
                    engine.send(line)
                engine.expect(lambda l: l == "EgbbProbe not Loaded!")
                for pattern in waits:
                    engine.expect(lambda l: re.search(pattern, l), timeout=60)
                self.assertEqual(engine.close(timeout=30), 0, name)


if __name__ == "__main__":
    unittest.main()
