"""Start-up of the real program: banner, settings report, table allocation, first prompt."""
import os
import shlex
import subprocess
import tempfile
import unittest

from harness import BIN, PROMPT, console_session

BANNER_FIRST = "Brenvik v.4.89 is a chess engine with xboard protocol.\n"
HELP_HINT = '\n"help" displays a list of commands.\n\n'
DEFAULT_REPORT = (
    "Ini file brenvik.ini no found.\n"
    "Ownbook: on\n"
    "Table hash size: 32 Mb.\n"
    "Eval cache size: 4 Mb.\n"
    "Bitbases path: ./egbb/\n"
    "Bitbases men: 5\n"
    "Bitbases cache size: 32\n"
    "Bitbases load type: 0\n"
    "Chess960 (FRC) - Castling: OO\n"
)


def report_of(startup):
    """The settings report: everything after the banner's help hint."""
    head, sep, report = startup.partition(HELP_HINT)
    assert sep, "no help hint in %r" % startup
    return head, report


class StartupTest(unittest.TestCase):
    def test_banner_default_report_prompt(self):
        code, startup, prompts = console_session([])
        self.assertEqual(code, 0)
        head, report = report_of(startup)
        self.assertTrue(head.startswith(BANNER_FIRST), head)
        self.assertEqual(len(head.strip("\n").split("\n")), 4, "banner and three author lines")
        self.assertEqual(report, DEFAULT_REPORT)
        self.assertEqual(prompts, [""], "one prompt, then the end of input ends the program")

    def test_ini_reports(self):
        cases = [
            ("only hash", "hash 64\n", "Table hash size 64 Mb.\n"),
            (
                "comments, repeat, empty line, unknown key",
                "# brenvik settings\n#hash 999\nhash 64\n\nfrobnicate 7\nmen 4\nmen 3\n"
                "ownbook off\ncastling HAha\nHASH 12\n",
                "Table hash size 64 Mb.\nTable hash size 64 Mb.\nBitbases men: 4\nBitbases men: 3\n"
                "ownbook off\nChess960 (FRC)- Castling HAha\n",
            ),
            (
                "text keys",
                "mainbook book.bin\ntourbook tour.bin\npath /tmp/egbb/\necache 8\ncache_size 64\nload_type 1\n",
                "mainbook: book.bin\ntourbook: tour.bin\nBitbases path: /tmp/egbb/\nEval cache size 8 Mb.\n"
                "Bitbases cache size: 64\nBitbases load type: 1\n",
            ),
            ("sizes clamped", "hash 0\necache -3\n", "Table hash size 1 Mb.\nEval cache size 1 Mb.\n"),
            ("empty file", "", ""),
        ]
        for name, ini, expected in cases:
            with self.subTest(name):
                code, startup, prompts = console_session(["quit"], ini=ini)
                self.assertEqual(code, 0)
                _, report = report_of(startup)
                self.assertEqual(report, "Ini file brenvik.ini found.\n" + expected)
                self.assertEqual(prompts, [""])

    def test_arguments_print_nothing(self):
        code, startup, prompts = console_session(["quit"], args=("hash", "16", "ownbook", "off"))
        self.assertEqual(code, 0)
        self.assertEqual(report_of(startup)[1], DEFAULT_REPORT)

    def test_table_too_large_for_memory(self):
        # 2000 MB of hash cannot fit into 1 GB of address space.
        with tempfile.TemporaryDirectory() as tmp:
            cmd = "ulimit -v 1048576 && exec %s hash 2000" % shlex.quote(os.path.abspath(BIN))
            proc = subprocess.run(["bash", "-c", cmd], input=b"help\n", cwd=tmp, capture_output=True,
                                  timeout=60)
        out = proc.stdout.decode("latin-1")
        self.assertEqual(proc.returncode, 1, out)
        self.assertTrue(out.endswith("Out of memory allocating hash or evalcache.\n"), out)
        self.assertNotIn(PROMPT, out)
        self.assertEqual(proc.stderr, b"")


if __name__ == "__main__":
    unittest.main()
