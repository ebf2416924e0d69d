"""The lines GUIs read: features, thinking output, move lines and mate scores, one table of cases.

Each case starts the engine with its protocol's first line and runs a script through
harness.Session: "line" is sent, ("wait", regex) reads until a line matches, ("mark",) syncs (a
ping for xboard, isready for UCI) and later checks look only at the lines read from there on,
("none", regex) syncs and no line since the mark may match, ("count", regex, n) syncs and exactly
n lines since the mark match. Steps of its own:
  ("all", regex)           sync; every line since the mark that looks like a move, a hint or a
                           thinking line matches
  ("memory_grows", mb)     sync; the process's address space has grown by at least mb MB since
                           the mark (the hash table follows "memory" and the "Hash" option)
"""
import re
import unittest

from harness import Session, run_script

THINKING = r"^-?\d+ -?\d+ \d+ \d+ "
MOVE = r"^move "
FEATURE = r"^feature "
# White mates only by castling short: the king on g1 takes g2 from the black king on f3.
CASTLE_MATE_FEN = "8/8/7B/5N2/8/2N2k1P/8/4K2R w K - 0 1"
# Black's only move is Kg8, then Ra8 mates.
MATED_FEN = "7k/8/6K1/8/8/8/8/R7 b - - 0 1"
# Mate in two: Nf6+ gxf6 Bxf7#.
MATE_IN_TWO_FEN = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1"

XBOARD_CASES = [
    # ChessX answers every feature it does not know with "rejected": nothing may come back.
    ("accepted_rejected_silent", ["protover 2", ("wait", r"^feature done=1$"), ("mark",), "accepted ping",
                                  "rejected analyze", "rejected option", "rejected", ("none", r".")]),
    # gnome-chess starts with a bare "xboard": it gets no feature line at all.
    ("bare_xboard_no_features", ["new", "force", "e2e4", ("none", FEATURE)]),
    ("protover_features", ["protover 2", ("wait", r"^feature done=0$"),
                           ("wait", r'^feature myname="Brenvik [^"]*" .*\banalyze=1\b.* memory=1 smp=1$'),
                           ("wait", r'^feature option="Hash -spin 32 1 4095"$'),
                           ("wait", r'^feature option="OwnBook -check 1"$'),
                           ("wait", r'^feature option="Book File -file '),
                           ("wait", r'^feature option="Bitbase Path -path \./egbb/"$'),
                           ("wait", r'^feature option="Chess960 Castling -combo \*OO /// HAha"$'),
                           ("wait", r"^feature done=1$"), ("mark",), "protover 1", ("none", FEATURE)]),
    ("memory_is_hash_size", [("mark",), "memory 300", ("memory_grows", 250)]),
    ("options_read_back", [("mark",), "option Hash=300", ("memory_grows", 250),
                           # Options load the books once, before the next line of another kind.
                           "option Book File=gone.bin", "ping 700",
                           ("wait", r"^Polyglot book not loaded: gone\.bin is missing$"), ("wait", r"^pong 700$"),
                           "option Hash=lots", ("wait", r"^Error \(bad option value\): Hash=lots$"),
                           "option Chess960 Castling=XY", ("wait", r"^Error \(bad option value\)"),
                           "option No Such Thing=1", ("wait", r"^Error \(unknown option\): No Such Thing$")]),
    # Knights sends no "post" and eboard sends "nopost": no thinking line may reach them.
    ("post_switches_thinking", ["new", "sd 3", ("mark",), "e2e4", ("wait", MOVE), ("none", THINKING),
                                "post", ("mark",), "g1f3", ("wait", THINKING + r"[a-h]"), ("wait", MOVE),
                                "nopost", ("mark",), "b1c3", ("wait", MOVE), ("none", THINKING),
                                "force", ("mark",), "analyze", ("wait", THINKING), "exit"]),
    # eboard matches "move X" exactly.
    ("no_trailing_blanks", ["post", "new", "sd 3", ("mark",), "e2e4", ("wait", MOVE), "hint", ("wait", r"^Hint: "),
                            ("all", r"^(move|Hint:|-?\d+ -?\d+ \d+ \d+) .*[^ ]$|^#")]),
    ("mate_scores", ["post", "setboard " + CASTLE_MATE_FEN, "sd 4", "go", ("wait", r"^\d+ 100001 \d+ \d+ e1g1$"),
                     "setboard " + MATED_FEN, "sd 4", "go", ("wait", r"^\d+ -100001 \d+ \d+ h8g8 a1a8$")]),
    # As over UCI, the deeper iterations that only find a proved mate again are held back: its
    # first line and, when the search ends (before the move), the deepest one.
    ("xboard_mate_written_once", ["post", "setboard " + CASTLE_MATE_FEN, "sd 40", ("mark",), "go",
                                  ("wait", r"^40 100001 \d+ \d+ e1g1$"), ("wait", MOVE + "e1g1$"),
                                  ("count", r"^\d+ 100001 ", 2), ("count", r"^1 100001 \d+ \d+ e1g1$", 1),
                                  "force", "setboard " + MATE_IN_TWO_FEN, ("mark",), "analyze",
                                  ("wait", r"^99 100002 \d+ \d+ d5f6 g7f6 c4f7$"), "exit", ("count", r"^\d+ 100002 ", 2)]),
]

UCI_CASES = [
    # A mate in one is found at depth 1; the deeper iterations only find it again: the first line
    # and, when the search ends, the deepest one.
    ("uci_mate_written_once", ["position fen " + CASTLE_MATE_FEN, ("mark",), "go depth 40", ("wait", r"^bestmove e1g1$"),
                               ("count", r"^info .*score mate 1 .*pv e1g1$", 2),
                               ("count", r"^info depth (1|40) .*score mate 1 .*pv e1g1$", 2),
                               ("mark",), "go infinite", ("none", r"^bestmove"), "stop", ("wait", r"^bestmove e1g1$"),
                               ("count", r"^info .*score mate 1 ", 2),
                               "position fen " + MATED_FEN, ("mark",), "go depth 30", ("wait", r"^bestmove h8g8\b"),
                               ("count", r"^info .*score mate -1 nodes", 2)]),
]


def address_space_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) // 1024
    raise AssertionError("no VmSize")


def all_lines(session, regex):
    session.sync()
    shaped = [l for l in session.lines_from(session.mark) if re.match(r"^(move |Hint:|-?\d+ -?\d+ \d+ \d+ )", l)]
    session.test.assertTrue(shaped, session.name)
    bad = [l for l in shaped if not re.search(regex, l)]
    session.test.assertEqual(bad, [], "%s: lines ending in a blank" % session.name)


def memory_grows(session, mb):
    session.sync()
    grown = address_space_mb(session.program.proc.pid) - session.vm_at_mark
    session.test.assertGreaterEqual(grown, mb, session.name)


def mark_memory(session):
    Session.COMMON["mark"](session)
    session.vm_at_mark = address_space_mb(session.program.proc.pid)


STEPS = {"mark": mark_memory, "all": all_lines, "memory_grows": memory_grows}


class GuiLines(unittest.TestCase):
    def test_cases(self):
        for protocol, cases in (("xboard", XBOARD_CASES), ("uci", UCI_CASES)):
            for name, script in cases:
                with self.subTest(name):
                    run_script(self, name, [protocol, ("sync",)] + script, steps=STEPS)


if __name__ == "__main__":
    unittest.main()
