#!/usr/bin/env python3
"""Runs an xboard engine behind a filter that drops the input lines it cannot take.

Debian's fairymax 5.0b sometimes crashes on the protocol word "computer", which xboard sends
to both engines of an engine match. Usage: engine_filter.py ENGINE [ARGS...]
The engine's output goes straight to our own output.
"""
import signal
import subprocess
import sys

DROPPED = {b"computer"}


def main():
    # xboard interrupts engines that did not switch SIGINT off; the engine handles it itself.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    engine = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, bufsize=0)
    try:
        for line in sys.stdin.buffer:
            if line.strip() in DROPPED:
                continue
            engine.stdin.write(line)
    except BrokenPipeError:
        pass
    try:
        engine.stdin.close()
    except BrokenPipeError:
        pass
    sys.exit(engine.wait())


if __name__ == "__main__":
    main()
