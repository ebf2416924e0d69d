"""bbgen end to end: the 3-men files from nothing, quiet output, the counts (of 3 and 4 men), a restart after an
interruption, refused runs, the fifty-move files, packed files, win/draw/loss files, the 5-men estimate, and the Gaviota comparison
where it is built."""
import os
import shutil
import subprocess
import tempfile
import unittest

BBGEN = os.environ["BBGEN"]
BBGAVIOTA = os.environ.get("BBGAVIOTA", "")
BBPACK = os.environ.get("BBPACK", "")
COUNTS = os.environ["BBCOUNTS"]
THREE = ["kqk", "krk", "kbk", "knk", "kpk"]


def run(*args, timeout=300):
    return subprocess.run([BBGEN, *args], capture_output=True, text=True, timeout=timeout)


class Generator(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_makes_three_men_quietly_and_counts_them(self):
        done = run("-j", "2", "-o", self.dir, "--men", "3")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, "")  # not a terminal
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(n + ".bvk" for n in THREE))
        counts = run("--counts", "-o", self.dir, "--men", "3").stdout.splitlines()
        with open(COUNTS) as f:
            committed = [line.rstrip("\n") for line in f][: len(counts)]
        self.assertEqual(counts, committed)
        if BBGAVIOTA:
            same = subprocess.run([BBGAVIOTA, self.dir], capture_output=True, text=True, timeout=300)
            self.assertEqual(same.returncode, 0, same.stdout + same.stderr)
            self.assertIn("0 differ from Gaviota", same.stdout)

    def test_four_men_counts_are_the_committed_ones(self):
        # The pawn files read their promotions from files with pawns held in part (kpkp also
        # colour-flipped) and are solved slice by slice: a fault there moves their counts.
        done = run("-j", "4", "-o", self.dir, "--men", "4", timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(COUNTS) as f:
            committed = [line.rstrip("\n") for line in f]
        self.assertEqual(run("--counts", "-o", self.dir, "--men", "4").stdout.splitlines(), committed)

    def test_restart_keeps_finished_files_and_redoes_the_interrupted_one(self):
        self.assertEqual(run("-o", self.dir, "--men", "3").returncode, 0)
        with open(self.path("kpk.bvk"), "rb") as f:
            kpk = f.read()
        kept = os.stat(self.path("kqk.bvk")).st_mtime_ns
        os.remove(self.path("kpk.bvk"))
        with open(self.path("kpk.bvk.tmp"), "wb") as f:
            f.write(b"half a file")
        done = run("-o", self.dir, "--men", "3")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.stat(self.path("kqk.bvk")).st_mtime_ns, kept)
        with open(self.path("kpk.bvk"), "rb") as f:
            self.assertEqual(f.read(), kpk)
        self.assertFalse(os.path.exists(self.path("kpk.bvk.tmp")))

    def test_a_pipe_or_a_link_under_the_temporary_name_is_replaced(self):
        os.mkfifo(self.path("kqk.bvk.tmp"))
        os.symlink("/dev/null", self.path("krk.bvk.tmp"))
        done = run("-o", self.dir, "kqk", "krk", timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["kqk.bvk", "krk.bvk"])
        for name in ("kqk.bvk", "krk.bvk"):
            self.assertFalse(os.path.islink(self.path(name)), name)
            self.assertGreater(os.path.getsize(self.path(name)), 128, name)

    def test_refuses_a_run_without_the_files_it_converts_into(self):
        done = run("-o", self.dir, "kqkr")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("kqkr needs", done.stderr)
        self.assertFalse(os.path.exists(self.path("kqkr.bvk")))
        # A count with letters after it is no count, an empty folder name is not the root.
        for bad, said in ((["--men", "6"], "--men takes"), (["-j", "0"], "-j takes"), (["kzk"], "kzk"),
                          (["-j", "3x"], "not '3x'"), (["--men", "4x"], "not '4x'"),
                          (["-o", ""], "-o needs a folder, not an empty name")):
            done = run("-o", self.dir, *bad)
            self.assertEqual(done.returncode, 2, bad)
            self.assertIn(said, done.stderr)
            self.assertIn("usage", done.stderr)
        self.assertEqual(os.listdir(self.dir), [])

    def test_more_threads_than_it_can_start_are_capped_with_a_message(self):
        done = run("-j", "100000", "-o", self.dir, "kqk")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("bbgen: -j 100000: 256 threads at most are used", done.stderr)
        self.assertEqual(os.listdir(self.dir), ["kqk.bvk"])

    def test_a_kept_file_with_a_flipped_data_byte_is_named_and_made_again(self):
        self.assertEqual(run("-j", "2", "-o", self.dir, "--men", "3", "--fifty").returncode, 0)
        for name in ("kqk.bvk", "kpk.bvz"):
            with self.subTest(name):
                with open(self.path(name), "rb") as f:
                    sound = f.read()
                with open(self.path(name), "r+b") as f:
                    f.seek(128 + len(sound) // 3)
                    f.write(bytes([sound[128 + len(sound) // 3] ^ 1]))
                done = run("-j", "2", "-o", self.dir, "--men", "3", "--fifty")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("bbgen: %s: data checksum mismatch; taken as not made" % self.path(name), done.stderr)
                with open(self.path(name), "rb") as f:
                    self.assertEqual(f.read(), sound)

    def test_fifty_move_files_agree_with_the_distance_to_mate_and_a_short_one_is_remade(self):
        # Every 3-men mate is short: under the rule the same wins, draws and losses.
        done = run("-j", "2", "-o", self.dir, "--men", "3", "--fifty")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted([n + ".bvk" for n in THREE] + [n + ".bvz" for n in THREE]))
        for name in THREE:
            with open(self.path(name + ".bvk"), "rb") as f:
                mate = f.read()
            with open(self.path(name + ".bvz"), "rb") as f:
                fifty = f.read()
            self.assertEqual(len(fifty), len(mate), name)
            self.assertEqual(fifty[56:104], mate[56:104], name + ": counts differ")
            self.assertEqual(fifty[36:40], b"\x02\0\0\0", name + ": value encoding")
        # The counts under the rule, row by row beside the distance to mate's: none drawn, none saved.
        mate_part, fifty_part = run("--counts", "-o", self.dir, "--men", "3").stdout.split("\n\nfifty ")
        mate_rows = [line.split() for line in mate_part.splitlines()[1:]]
        fifty_rows = [line.split() for line in fifty_part.splitlines()[1:]]
        self.assertEqual(len(fifty_rows), 2 * len(THREE))
        for m, f in zip(mate_rows, fifty_rows):
            self.assertEqual([f[0], f[1], f[2], f[3], f[4], f[5]], [m[0], m[1], m[2], "0", m[4], "0"])
        with open(self.path("kpk.bvz"), "rb") as f:
            kpk = f.read()
        with open(self.path("kpk.bvz"), "r+b") as f:
            f.truncate(1000)
        kept = os.stat(self.path("kqk.bvz")).st_mtime_ns
        done = run("-j", "2", "-o", self.dir, "--men", "3", "--fifty")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.stat(self.path("kqk.bvz")).st_mtime_ns, kept)
        with open(self.path("kpk.bvz"), "rb") as f:
            self.assertEqual(f.read(), kpk)

    def test_win_draw_loss_files_are_made_beside_and_a_damaged_one_is_remade(self):
        # bbgen reads every position of each back through the library against the distance files.
        done = run("-j", "2", "-o", self.dir, "--men", "3", "--wdl")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(n + e for n in THREE for e in (".bvk", ".bvw")))
        made = {}
        for name in THREE:
            with open(self.path(name + ".bvw"), "rb") as f:
                made[name] = f.read()
            self.assertEqual(made[name][8:12], b"\x03\0\0\0", name + ": format version")
            self.assertLess(len(made[name]), os.path.getsize(self.path(name + ".bvk")) // 10, name)
        kept = os.stat(self.path("kqk.bvw")).st_mtime_ns
        with open(self.path("kpk.bvw"), "r+b") as f:
            f.seek(len(made["kpk"]) - 1)
            f.write(bytes([made["kpk"][-1] ^ 1]))
        done = run("-j", "2", "-o", self.dir, "--men", "3", "--wdl")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.stat(self.path("kqk.bvw")).st_mtime_ns, kept)
        with open(self.path("kpk.bvw"), "rb") as f:
            self.assertEqual(f.read(), made["kpk"])

    def test_packed_files_are_the_plain_ones_packed_and_a_damaged_one_is_remade(self):
        if not BBPACK:
            self.skipTest("built without libzstd: no packed files")
        plain = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, plain)
        self.assertEqual(run("-j", "2", "-o", plain, "--men", "3", "--fifty").returncode, 0)
        done = run("-j", "2", "--packed", "-o", self.dir, "--men", "3", "--fifty")
        self.assertEqual(done.returncode, 0, done.stderr)
        names = sorted(os.listdir(plain))
        self.assertEqual(sorted(os.listdir(self.dir)), names)
        self.assertEqual(run("--counts", "-o", self.dir, "--men", "3").stdout,
                         run("--counts", "-o", plain, "--men", "3").stdout)
        packed = {}
        for name in names:
            with open(self.path(name), "rb") as f:
                packed[name] = f.read()
            self.assertEqual(packed[name][8:12], b"\x02\0\0\0", name + ": format version")
            self.assertLess(len(packed[name]), os.path.getsize(os.path.join(plain, name)), name)
        again = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, again)
        made = subprocess.run([BBPACK, plain, again], capture_output=True, text=True, timeout=300)
        self.assertEqual(made.returncode, 0, made.stderr)
        for name in names:
            with open(os.path.join(again, name), "rb") as f:
                self.assertEqual(f.read(), packed[name], name)
        with open(self.path("kqk.bvk"), "r+b") as f:
            f.seek(len(packed["kqk.bvk"]) - 5)
            f.write(bytes([packed["kqk.bvk"][-5] ^ 1]))
        done = run("-j", "2", "--packed", "-o", self.dir, "--men", "3", "--fifty")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stderr, r"bbgen: %s: block \d+ does not match its checksum; taken as not made"
                         % self.path("kqk.bvk"))
        with open(self.path("kqk.bvk"), "rb") as f:
            self.assertEqual(f.read(), packed["kqk.bvk"])

    def test_estimate_of_the_five_men_files(self):
        done = run("--estimate", "-j", "8", "-o", self.dir, "--men", "5")
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout, r"^145 files to make, 51\.\d\d GB on disk, about \d+:\d\d:\d\d on 8 threads")
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main()
