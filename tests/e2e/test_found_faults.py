"""Fault classes a hostile-input campaign found, one table of sessions per class: en-passant
squares no pawn passed over, the side to move changed and a move taken back, lines longer than a
command, white space and control bytes around commands, numbers beyond every range. Each session
is fed whole; its output must show every wanted line and none of the refused ones."""
import re
import unittest

from harness import run_session

XBOARD = ["xboard", "protover 2"]
UCI = ["uci"]

# (name, input lines, wanted patterns, refused patterns); patterns match whole output lines.
EN_PASSANT = [
    ("console_perft_wrong_rank", ["perft 1 4k3/8/8/8/8/8/3Pp3/7K w - e3 0 1", "quit"],
     [r"1:\t\d+\t5"], []),
    ("console_perft_valid_square", ["perft 1 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "quit"],
     [r"1:\t\d+\t7"], []),
    ("xboard_no_capture_of_an_empty_square",
     XBOARD + ["setboard rnb1q1Br/pppp4/5k2/b4p2/PP2PP2/R1pP4/2P2P1P/4K1NR b K d2 1 1", "sd 2", "go",
               "ping 1", "quit"],
     [r"move [a-h][1-8][a-h][1-8].?", r"pong 1"], [r"move c3d2.*"]),
    ("uci_no_capture_of_an_occupied_square",
     UCI + ["position fen 4k3/7p/8/8/3pP3/4P3/8/1B2K3 b - e3 0 1 moves d4e3 b1h7", "isready", "quit"],
     [r"info string illegal move, the list stops before it: b1h7", r"readyok"], []),
    ("uci_the_pawn_stays_on_the_board",
     UCI + ["position fen 4k3/7p/8/8/3pP3/4P3/8/1B2K3 b - e3 0 1 moves d4e3 e4e5", "isready", "quit"],
     [r"readyok"], [r"info string illegal move.*"]),
]

SIDE_FLIPS = [
    ("white_then_undo",
     XBOARD + ["force", "e2e4", "white", "undo", "force", "e2e4", "e7e5", "ping 1", "quit"],
     [r"pong 1"], [r"Illegal move.*", r"move .*"]),
    ("go_go_black_remove",
     XBOARD + ["sd 1", "go", "go", "black", "force", "remove", "e2e4", "e7e5", "ping 2", "quit"],
     [r"pong 2"], [r"Illegal move.*"]),
    ("black_then_undo_leaves_black_to_move",
     XBOARD + ["force", "e2e4", "e7e5", "black", "undo", "sd 1", "go", "ping 3", "quit"],
     [r"move [a-h][78][a-h][1-8].?", r"pong 3"], [r"move [a-h][1-6][a-h][1-8].?", r"Illegal move.*"]),
    ("take_back_past_the_first_move_does_nothing",
     XBOARD + ["force", "undo", "remove", "e2e4", "remove", "e7e5", "undo", "undo", "undo", "e2e4", "e7e5",
               "ping 4", "quit"],
     [r"pong 4"], [r"Illegal move.*"]),
    ("playother_waits_for_the_opponent",
     XBOARD + ["force", "sd 1", "playother", "ping 5", "e2e4", "ping 6", "quit"],
     [r"pong 5", r"move [a-h][78][a-h][1-8].?", r"pong 6"], [r"Error.*", r"Illegal move.*"]),
]

LONG_NAME = "name " + "n" * 250 + "ping 31337"
LINES = [
    ("xboard_long_line_refused_whole", XBOARD + [LONG_NAME, "ping 1", "quit"],
     [r"Error \(line too long\): name", r"pong 1"], [r"pong 31337"]),
    ("xboard_carriage_return_first", XBOARD + ["ping 7", "\rping 8", "quit"], [r"pong 7", r"pong 8"], []),
    ("xboard_move_after_white_space", XBOARD + ["force", "\r usermove e2e4 \t", "e7e5", "ping 2", "quit"],
     [r"pong 2"], [r"Error.*", r"Illegal move.*"]),
    ("xboard_long_line_during_analysis",
     XBOARD + ["analyze", LONG_NAME, "\rping 3", "exit", "quit"],
     [r"Error \(line too long\): name", r"pong 3"], [r"pong 31337"]),
    ("console_long_line_refused_whole", ["perft 1 " + "x" * 250 + "perft 2", "quit"],
     [r"Error \(line too long\): perft"], [r"2:\t\d+\t400", r"Malformed FEN.*"]),
    ("console_carriage_return_first", ["\r\tperft 1\r", "quit"], [r"1:\t\d+\t20"], []),
    ("uci_long_line_refused_whole", UCI + ["position startpos moves " + "e2e4 " * 300000 + "isready",
                                           "isready", "quit"],
     [r"info string line too long, ignored: position", r"readyok"], [r"info string illegal move.*"]),
    ("uci_white_space_around_commands", UCI + ["\r isready\t\r", "quit"], [r"readyok"], []),
    ("ini_long_line_refused_whole", ["quit"], [r"Ini line too long, ignored: mainbook", r"Bitbases men: 3"],
     [r"mainbook: .*"], "mainbook " + "x" * 300 + "\n  men 3 \r\n"),
]

HUGE = "9223372036854775807"
NUMBERS = [
    ("uci_go_mate_huge", UCI + ["position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "go mate " + HUGE,
                                "go mate -" + HUGE + "0", "go depth " + HUGE + "0 nodes -1", "isready", "quit"],
     [r"bestmove f7(g7|f8|e8)( .*)?", r"readyok"], []),
    ("uci_clocks_huge", UCI + ["position startpos", "go wtime %s btime %s winc %s binc -%s movestogo %s depth 2"
                               % (HUGE, HUGE, HUGE, HUGE, HUGE), "isready", "quit"],
     [r"bestmove [a-h][1-8][a-h][1-8]( .*)?", r"readyok"], []),
    ("xboard_numbers_past_the_int_range",
     XBOARD + ["ping 4294967303", "sd 4294967297", "level 4294967336 5 0", "time 4294967296", "otim " + HUGE,
               "st " + HUGE + "0", "st 1e400", "time -" + HUGE, "sd -" + HUGE, "force", "ping 99999999999999999999",
               "quit"],
     [r"pong 2147483647"], [r"pong 7", r"pong -?\d{1,9}"]),
    ("console_perft_depths", ["perft -99999999999999999999", "perft 99999999999999999999 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
                              "quit"],
     [r"perft: depth 2147483647 is too deep, counting to \d+", r"64:\t\d+\t0"], [r"Malformed FEN.*"]),
    ("ini_numbers_past_their_range", ["quit"],
     [r"Bitbases men: 5", r"Bitbases cache size: 0", r"Bitbases load type: 3", r"Table hash size 4095 Mb\."], [],
     "men 99999999999\ncache_size -99999999999999999999\nload_type 4294967296\nhash 99999999999999999999\n"),
]


def run_table(test, table):
    for name, lines, wanted, refused, *ini in table:
        with test.subTest(name):
            code, out = run_session(lines, timeout=120, ini=ini[0] if ini else None)
            text = out.decode("latin-1").replace("brenvik> ", "\n")
            got = [line.rstrip() for line in text.splitlines()]
            test.assertEqual(code, 0, name)
            for pattern in wanted:
                test.assertTrue(any(re.fullmatch(pattern, line) for line in got),
                                "%s: no line %r in %r" % (name, pattern, got[-30:]))
            for pattern in refused:
                bad = [line for line in got if re.fullmatch(pattern, line)]
                test.assertFalse(bad, "%s: %r" % (name, bad))


class FoundFaults(unittest.TestCase):
    def test_en_passant_squares(self):
        run_table(self, EN_PASSANT)

    def test_side_flips_and_take_backs(self):
        run_table(self, SIDE_FLIPS)

    def test_whole_lines_and_white_space(self):
        run_table(self, LINES)

    def test_numbers_past_every_range(self):
        run_table(self, NUMBERS)


if __name__ == "__main__":
    unittest.main()
