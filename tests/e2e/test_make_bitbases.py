"""make-bitbases.sh --verify-only: every endgame of a folder checked by bbverify, the sound ones
noted so that a second run checks nothing again, and an endgame that cannot be checked (a file
its promotions lead into is missing) named with a failing exit."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "make-bitbases.sh")
BBGEN = os.path.join(BUILD, "bitbases", "gen", "bbgen")
BBVERIFY = os.path.join(BUILD, "tools", "bbverify", "bbverify")
THREE = ["kqk", "krk", "kbk", "knk", "kpk"]


def verify(folder):
    return subprocess.run(["bash", SCRIPT, "--men", "3", "--verify-only", "-j", "2", folder], capture_output=True,
                          text=True, timeout=300, env=dict(os.environ, BBVERIFY=BBVERIFY))


class VerifyStep(unittest.TestCase):
    def setUp(self):
        if not (os.access(BBGEN, os.X_OK) and os.access(BBVERIFY, os.X_OK)):
            self.skipTest("bbgen or bbverify not built in " + BUILD)
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        made = subprocess.run([BBGEN, "-j", "2", "-o", self.dir, "--men", "3"], capture_output=True, text=True,
                              timeout=300)
        self.assertEqual(made.returncode, 0, made.stderr)

    def test_sound_files_are_checked_once_and_noted(self):
        first = verify(self.dir)
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        self.assertIn("verified: 5 endgames sound (5 checked now), 0 not", first.stdout)
        with open(os.path.join(self.dir, "verified.txt")) as f:
            self.assertEqual(sorted(line.split()[0] for line in f), sorted(THREE))
        again = verify(self.dir)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("verified: 5 endgames sound (0 checked now), 0 not", again.stdout)

    def test_an_endgame_that_cannot_be_checked_fails_the_step(self):
        os.remove(os.path.join(self.dir, "kqk.bvk"))  # where kpk's promotions to a queen lead
        done = verify(self.dir)
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("verified: 3 endgames sound (4 checked now), 1 not: kpk", done.stdout)
        with open(os.path.join(self.dir, "verified.txt")) as f:
            self.assertNotIn("kpk", [line.split()[0] for line in f])


if __name__ == "__main__":
    unittest.main()
