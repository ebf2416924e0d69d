"""Drives the real brenvik binary over pipes for the end-to-end tests."""
import inspect
import os
import queue
import re
import subprocess
import tempfile
import threading
import time

BIN = os.environ.get("BRENVIK_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "brenvik"))
BUILD = os.environ.get("BRENVIK_BUILD", os.path.dirname(os.path.abspath(BIN)))


def read_signature():
    """The node total "brenvik bench" prints, from the one file that records it (beside the golden
    tables of the unit tests)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "unit", "golden_signature.inc")
    with open(path) as f:
        return int([l for l in f if l.strip() and not l.lstrip().startswith("//")][0])


SIGNATURE = read_signature()

# With BRENVIK_TRANSCRIPTS naming a folder, every engine a test starts writes its output there, one
# file per engine named by the test (and subtest) and a count, and the lines sent to it beside it
# (NAME.in), for tools/transcripts to compare.
TRANSCRIPTS = os.environ.get("BRENVIK_TRANSCRIPTS")
_recorded = {}


def transcript_file():
    """New files for the output of an engine the running test starts and for its input, or
    (None, None) when not recording."""
    if not TRANSCRIPTS:
        return None, None
    name = "outside-a-test"
    for frame in inspect.stack():
        case = frame.frame.f_locals.get("self")
        if hasattr(case, "id") and hasattr(case, "subTest"):
            name = (getattr(case, "_subtest", None) or case).id()
            break
    name = re.sub(r"[^\w.,=()-]+", "_", name)[:180]
    _recorded[name] = _recorded.get(name, 0) + 1
    os.makedirs(TRANSCRIPTS, exist_ok=True)
    path = os.path.join(TRANSCRIPTS, "%s.%d" % (name, _recorded[name]))
    return open(path, "w", encoding="latin-1", buffering=1), open(path + ".in", "w", encoding="latin-1", buffering=1)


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
        record, record_in = transcript_file()
        if record:
            with record, record_in:
                record.write(proc.stdout.decode("latin-1"))
                record_in.write(data.decode("latin-1"))
        return proc.returncode, proc.stdout


class Program:
    """A program's output read line by line as it comes: seen holds the lines read so far and
    arrived the time.monotonic() each came. A subclass starts the process and feeds lines (each
    with its time, None at the end) to self.lines, and writes send()."""

    def __init__(self):
        self.lines = queue.Queue()
        self.seen = []
        self.arrived = []
        self.ended = False

    def ended_message(self):
        return "output ended; last lines: %r" % self.seen[-20:]

    def _take(self, item):
        at, line = item
        if line is None:
            self.ended = True
            return False
        self.seen.append(line)
        self.arrived.append(at)
        return True

    def expect(self, predicate, timeout=30):
        """Reads lines until predicate(line) holds; returns that line. Fails on timeout or end."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if self.ended:
                raise AssertionError(self.ended_message())
            if left <= 0:
                raise AssertionError("timed out; last lines: %r" % self.seen[-20:])
            try:
                item = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if self._take(item) and predicate(item[1]):
                return item[1]

    def expect_prefix(self, prefix, timeout=30):
        return self.expect(lambda l: l.startswith(prefix), timeout)

    def drain(self, to_end=False):
        """Takes the lines already read into seen; with to_end, every line to the end of the
        output (waiting up to 10 s for each)."""
        while not self.ended:
            try:
                item = self.lines.get(timeout=10) if to_end else self.lines.get_nowait()
            except queue.Empty:
                return
            self._take(item)


class Engine(Program):
    """An engine process talked to line by line, as a GUI would."""

    def __init__(self, args=(), cwd=None):
        super().__init__()
        self._tmp = None
        if cwd is None:
            self._tmp = tempfile.TemporaryDirectory()
            cwd = self._tmp.name
        self.cwd = cwd
        self.proc = subprocess.Popen([BIN, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd)
        self._record, self._record_in = transcript_file()
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        for raw in self.proc.stdout:
            line = raw.decode("latin-1").rstrip("\r\n")
            if self._record:
                self._record.write(line + "\n")
            self.lines.put((time.monotonic(), line))
        if self._record:
            self._record.close()
        self.lines.put((time.monotonic(), None))

    def send(self, line):
        if self._record_in:
            self._record_in.write(line + "\n")
        self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()

    def close(self, timeout=30):
        """Closes the input and waits; returns the exit code."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        if self._record_in:
            self._record_in.close()
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
            if self._tmp:
                self._tmp.cleanup()


class Session:
    """One scripted session of a test case: a script is a list of steps run in order.

    Every script may use:
      "line"                   send the line
      ("sync",)                sync
      ("mark",)                sync; "none" and "count" look only at the lines read from here on
      ("wait", regex[, s])     read until a line matches (within s seconds, default the session's)
      ("took", lo, hi)         the line last waited for came lo..hi seconds after the last line sent
      ("sleep", s)             let the engine run
      ("quiet", regex)         sync; no line read during the sync may match
      ("none", regex)          sync; no line since the mark may match
      ("gone", regex)          sync; no line of the whole session may match
      ("count", regex, n)      sync; exactly n lines since the mark match
    A sync sends "ping N" (xboard) or "isready" (UCI), whichever protocol the session's lines
    started ("xboard" or "uci"), and reads to its answer; the answers are left out of every check.
    A test file adds steps of its own as steps={kind: function(session, *arguments)}; a step
    reads session.program (its seen lines), session.matched, session.since and session.mark."""

    PING_BASE = 1000

    def __init__(self, test, name, program, steps=None, timeout=60):
        self.test, self.name, self.program = test, name, program
        self.steps = dict(self.COMMON)
        self.steps.update(steps or {})
        self.timeout = timeout
        self.protocol = None
        self.pings = self.PING_BASE
        self.answers = set()  # indices in seen of the syncs' answers
        self.mark = len(program.seen)
        self.sent_index = len(program.seen)  # lines read before the last line sent
        self.since = time.monotonic()  # when the last line was sent
        self.matched = None  # (time, line) of the line last waited for

    def run(self, script):
        for step in script:
            if isinstance(step, str):
                self.send(step)
            else:
                kind, *args = step
                self.steps[kind](self, *args)
        return self

    def send(self, line):
        if self.protocol is None and line in ("xboard", "uci"):
            self.protocol = line
        self.program.send(line)
        self.since, self.sent_index = time.monotonic(), len(self.program.seen)

    def wait(self, regex, timeout=None):
        line = self.program.expect(lambda l: re.search(regex, l), timeout=timeout or self.timeout)
        self.matched = (self.program.arrived[-1], line)
        return line

    def sync(self):
        """Sends the protocol's ping, reads to its answer; returns the lines read on the way."""
        start = len(self.program.seen)
        if self.protocol == "xboard":
            self.pings += 1
            self.program.send("ping %d" % self.pings)
            answer = "pong %d" % self.pings
        elif self.protocol == "uci":
            self.program.send("isready")
            answer = "readyok"
        else:
            raise AssertionError("%s: no protocol line sent, so nothing to sync with" % self.name)
        self.program.expect(lambda l: l == answer, timeout=self.timeout)
        self.answers.add(len(self.program.seen) - 1)
        return self.program.seen[start:-1]

    def lines_from(self, start):
        """The lines read from index start on, less the syncs' answers."""
        return [l for i, l in enumerate(self.program.seen[start:], start) if i not in self.answers]

    def assert_no_match(self, regex, lines):
        self.test.assertEqual([l for l in lines if re.search(regex, l)], [], "%s: unexpected lines" % self.name)

    def _mark(self):
        self.sync()
        self.mark = len(self.program.seen)

    def _took(self, lo, hi):
        took = self.matched[0] - self.since
        self.test.assertTrue(lo <= took <= hi, "%s: %r came after %.3f s, not within %s..%s s"
                             % (self.name, self.matched[1], took, lo, hi))

    def _quiet(self, regex):
        self.assert_no_match(regex, self.sync())

    def _none(self, regex):
        self.sync()
        self.assert_no_match(regex, self.lines_from(self.mark))

    def _gone(self, regex):
        self.sync()
        self.assert_no_match(regex, self.lines_from(0))

    def _count(self, regex, n):
        self.sync()
        found = [l for l in self.lines_from(self.mark) if re.search(regex, l)]
        self.test.assertEqual(len(found), n, "%s: %r" % (self.name, found))

    COMMON = {
        "sync": lambda session: session.sync(),
        "mark": _mark,
        "wait": wait,
        "took": _took,
        "sleep": lambda session, seconds: time.sleep(seconds),
        "quiet": _quiet,
        "none": _none,
        "gone": _gone,
        "count": _count,
    }


def run_script(test, name, script, engine=None, steps=None, timeout=60, close_timeout=30):
    """Runs the script on the engine (a new one by default), then sends quit and ends its input:
    the engine must end with status 0. Returns the session."""
    session = Session(test, name, engine or Engine(), steps, timeout)
    try:
        session.run(script)
    finally:
        session.program.send("quit")
        code = session.program.close(timeout=close_timeout)
    test.assertEqual(code, 0, name)
    return session


PROMPT = "brenvik> "


def console_session(lines, args=(), ini=None, timeout=120):
    """Runs console lines; returns (exit code, start-up text, [output of each prompt's command]).

    The text is split at the prompts, so entry i is what the i-th line printed (the last entry is
    what came after the final prompt)."""
    code, out = run_session(lines, args=args, ini=ini, timeout=timeout)
    parts = out.decode("latin-1").split(PROMPT)
    return code, parts[0], parts[1:]
