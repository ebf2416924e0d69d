"""Drives the real brenvik binary over pipes for the end-to-end tests."""
import os
import queue
import subprocess
import tempfile
import threading
import time

BIN = os.environ.get("BRENVIK_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "brenvik"))
BUILD = os.environ.get("BRENVIK_BUILD", os.path.dirname(os.path.abspath(BIN)))


def run_session(lines, args=(), cwd=None, timeout=60, ini=None):
    """Feeds all lines at once, closes the input and returns (exit code, stdout bytes).

    Runs in a fresh temporary folder unless cwd is given; ini is written there as brenvik.ini."""
    with tempfile.TemporaryDirectory() as tmp:
        where = cwd or tmp
        if ini is not None:
            with open(os.path.join(where, "brenvik.ini"), "w") as f:
                f.write(ini)
        data = "".join(line + "\n" for line in lines).encode("latin-1")
        proc = subprocess.run([BIN, *args], input=data, cwd=where, capture_output=True, timeout=timeout)
        return proc.returncode, proc.stdout


class Engine:
    """An engine process talked to line by line, as a GUI would."""

    def __init__(self, args=(), cwd=None):
        self._tmp = None
        if cwd is None:
            self._tmp = tempfile.TemporaryDirectory()
            cwd = self._tmp.name
        self.cwd = cwd
        self.proc = subprocess.Popen([BIN, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").rstrip("\r\n"))
        self.lines.put(None)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()

    def expect(self, predicate, timeout=30):
        """Reads lines until predicate(line) holds; returns that line. Fails on timeout or end."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out; last lines: %r" % self.seen[-20:])
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("engine output ended; last lines: %r" % self.seen[-20:])
            self.seen.append(line)
            if predicate(line):
                return line

    def expect_prefix(self, prefix, timeout=30):
        return self.expect(lambda l: l.startswith(prefix), timeout)

    def close(self, timeout=30):
        """Closes the input and waits; returns the exit code."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
            if self._tmp:
                self._tmp.cleanup()


PROMPT = "brenvik> "


def console_session(lines, args=(), ini=None, timeout=120):
    """Runs console lines; returns (exit code, start-up text, [output of each prompt's command]).

    The text is split at the prompts, so entry i is what the i-th line printed (the last entry is
    what came after the final prompt)."""
    code, out = run_session(lines, args=args, ini=ini, timeout=timeout)
    parts = out.decode("latin-1").split(PROMPT)
    return code, parts[0], parts[1:]
