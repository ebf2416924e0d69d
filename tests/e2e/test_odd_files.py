"""Names the engine reads that are not the file they should be: a pipe, a device or a folder under
the name of the ini file, a book, a random table, the bitbase library or one of its files; a file
that cannot be opened; a fifty-move file under a distance-to-mate name. The engine never waits on
one (a pipe's open would wait for a writer, a device never ends), starts, answers, and says what
is wrong."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN, BUILD

EGBB = os.path.join(BUILD, "egbb")
LIBRARY = os.path.join(EGBB, "egbbso.so")
BBGEN = os.path.join(BUILD, "bitbases", "gen", "bbgen")
NO_RANDOM = "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!"
XBOARD = (["xboard", "protover 2", "ping 7", "quit"], ["feature done=1", "pong 7"])
UCI = (["uci", "isready", "quit"], ["uciok", "readyok"])


def session(folder, protocol):
    """Runs one session in folder: (exit code, stdout and stderr lines), None when it hung."""
    lines, _ = protocol
    try:
        done = subprocess.run([BIN], input="".join(l + "\n" for l in lines).encode(), cwd=folder,
                              capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, (done.stdout + done.stderr).decode("latin-1").splitlines()


class OddFiles(unittest.TestCase):
    def fresh(self):
        """A new working folder for the next case, with an empty egbb/ in it."""
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.egbb = os.path.join(self.folder, "egbb")
        os.mkdir(self.egbb)

    def path(self, name):
        return os.path.join(self.folder, name)

    def with_library(self, *names):
        if not os.path.exists(LIBRARY):
            self.skipTest("the bitbase library is not built in " + EGBB)
        for name in ("egbbso.so",) + names:
            os.symlink(os.path.join(EGBB, name), os.path.join(self.egbb, name))
        with open(self.path("brenvik.ini"), "w") as f:
            f.write("path %s/\n" % self.egbb)

    def test_names_that_are_not_files_are_refused_without_waiting(self):
        fifo = os.mkfifo
        def zero(p):
            os.symlink("/dev/zero", p)
        def urandom(p):
            os.symlink("/dev/urandom", p)
        def loop(p):
            os.symlink(os.path.basename(p), p)
        cases = [
            # (what is there, name, how it is made, session, the line that says so)
            ("ini file as a pipe", "brenvik.ini", fifo, UCI, "Ini file brenvik.ini is not a regular file."),
            ("ini file as /dev/zero", "brenvik.ini", zero, XBOARD, "Ini file brenvik.ini is not a regular file."),
            ("ini file as /dev/urandom", "brenvik.ini", urandom, UCI, "Ini file brenvik.ini is not a regular file."),
            ("ini file as a folder", "brenvik.ini", os.mkdir, UCI, "Ini file brenvik.ini is not a regular file."),
            ("ini file as a link to itself", "brenvik.ini", loop, XBOARD, "Ini file brenvik.ini cannot be read."),
            ("random1.bin as a pipe", "random1.bin", fifo, XBOARD, NO_RANDOM),
            ("random2.bin as a pipe", "random2.bin", fifo, XBOARD, NO_RANDOM),
            ("random2.bin as /dev/urandom", "random2.bin", urandom, UCI, "info string " + NO_RANDOM),
            ("Polyglot book as a pipe", "book.bin", fifo, XBOARD, "Polyglot book not loaded: book.bin is not a regular file"),
            ("4-men bitbase file as a pipe", "egbb/kqkr.bvk", fifo, XBOARD,
             "bitbases: %s/egbb/kqkr.bvk: is not a regular file (a pipe); endgame kqkr is not probed"),
            ("5-men bitbase file as a pipe", "egbb/kqrkr.bvk", fifo, UCI,
             "bitbases: %s/egbb/kqrkr.bvk: is not a regular file (a pipe); endgame kqrkr is not probed"),
            ("bitbase library as a pipe", "egbb/egbbso.so", fifo, XBOARD, "EgbbProbe not Loaded!"),
        ]
        for what, name, make, protocol, said in cases:
            with self.subTest(what):
                self.fresh()
                if name.startswith("egbb/"):
                    self.with_library()
                    if name == "egbb/egbbso.so":
                        os.remove(self.path(name))
                elif name != "brenvik.ini":
                    with open(self.path("brenvik.ini"), "w") as f:
                        f.write("polybook book.bin\n" if name == "book.bin" else "")
                if name == "random2.bin":
                    with open(self.path("random1.bin"), "wb") as f:
                        f.write(bytes(range(256)) * 20)
                make(self.path(name))
                result = session(self.folder, protocol)
                self.assertIsNotNone(result, "the engine hung")
                code, lines = result
                self.assertEqual(code, 0)
                for answer in protocol[1]:
                    self.assertTrue(any(l.startswith(answer) for l in lines), (answer, lines[-10:]))
                self.assertIn(said.replace("%s", self.folder), lines)

    def test_bitbase_files_that_are_not_the_file_say_what_is_wrong(self):
        def folder(p):
            os.mkdir(p)
        def loop(p):
            os.symlink(os.path.basename(p), p)
        def unreadable(p):
            with open(p, "wb") as f:
                f.write(b"BRVKBB\r\n")
            os.chmod(p, 0)
        def fifty(p):
            made = subprocess.run([BBGEN, "--fifty", "-j", "1", "-o", self.egbb, "kqk"], capture_output=True,
                                  text=True, timeout=120)
            self.assertEqual(made.returncode, 0, made.stderr)
            os.remove(p)
            os.rename(os.path.join(self.egbb, "kqk.bvz"), p)
        cases = [
            ("folder", "kqkr.bvk", folder, "is not a regular file (a folder)", 143),
            ("link to itself", "kqkr.bvk", loop, "cannot be opened (Too many levels of symbolic links)", 143),
            ("unreadable", "kqkr.bvk", unreadable, "cannot be opened (Permission denied)", 143),
            ("fifty-move file", "kqk.bvk", fifty, "holds a fifty-move file, expected a distance-to-mate file", 144),
        ]
        for what, name, make, why, missing in cases:
            with self.subTest(what):
                if what == "unreadable" and os.geteuid() == 0:
                    continue  # root reads every file
                self.fresh()
                self.with_library("kqk.bvk")
                make(os.path.join(self.egbb, name))
                result = session(self.folder, XBOARD)
                self.assertIsNotNone(result, "the engine hung")
                _, lines = result
                endgame = name.split(".")[0]
                self.assertIn("bitbases: %s/%s: %s; endgame %s is not probed" % (self.egbb, name, why, endgame), lines)
                counted = [l for l in lines if "no file for" in l]
                self.assertTrue(counted and counted[0].startswith("bitbases: no file for %d of 145" % missing), counted)


if __name__ == "__main__":
    unittest.main()
