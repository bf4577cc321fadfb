#!/usr/bin/env python3
"""The terminal's answers to the viewer's start-up queries, split by pauses longer than a key
sequence may take, or late: the real viewer on a pty whose other end plays the terminal,
answering its device attributes query in pieces at set times. Within the budget a split
answer is still one answer; one that begins or ends after the budget is dropped whole. In
neither case does any of it reach the first prompt as keys: the shape typed there is shown,
nothing else is echoed, and Esc then ends the viewer with status 0.

    tests/displays/terminal/late_replies.py BUILD_DIR
"""
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import time
import fcntl
import termios

DA = b"\x1b[?62;c"
# name: the answer's pieces, each (milliseconds after the queries arrived, bytes)
CASES = {
    "whole at once": [(5, DA)],
    "split within the budget": [(5, b"\x1b"), (90, b"[?6"), (145, b"2;c")],
    "begun in the budget, ended after it": [(100, b"\x1b[?6"), (260, b"2;c")],
    "after the budget, split": [(200, b"\x1b"), (320, b"[?62;c")],
    "a kitty answer and the attributes, late and split": [
        (170, b"\x1b_Gi=31;"), (260, b"OK\x1b\\"), (380, b"\x1b["), (460, b"?62;c")],
}


def fail(message):
    print(f"term_late_replies: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def run_case(viewer, demo, name, pieces):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(demo)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY", "KITTY_WINDOW_ID",
                            "XTERM_VERSION", "MORVEL_TERMINAL", "MORVEL_SCALE", "TERM_PROGRAM")}
        env["TERM"] = "xterm-256color"
        env["MORVEL_DISPLAY"] = "terminal"
        os.execve(viewer, [viewer], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    seen = b""

    def read_for(seconds, until=None):
        nonlocal seen
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([fd], [], [], 0.02)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return False
                if not data:
                    return False
                seen += data
                if until is not None and until in seen:
                    return True
        return until is None

    try:
        if not read_for(10, until=b"\x1b[c"):
            fail(f"{name}: the viewer sent no device attributes query")
        start = time.monotonic()
        for at, data in pieces:
            read_for(max(0.0, start + at / 1000 - time.monotonic()))
            os.write(fd, data)
        read_for(0.2)
        mark = len(seen)
        os.write(fd, b"15\r")
        if not read_for(10, until=b"15/123"):
            fail(f"{name}: shape 15 is not shown after typing 15: {seen[mark:][-300:]!r}")
        typed = seen[mark:]
        for garbage in (b"[?6", b"62;c", b"2;c", b"Gi=31", b"OK"):
            if garbage in typed:
                fail(f"{name}: part of the answer reached the prompt as keys: {typed[-300:]!r}")
        os.write(fd, b"\x1b")
        end = time.monotonic() + 10
        while time.monotonic() < end:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            read_for(0.05)
        else:
            fail(f"{name}: the viewer still runs 10 s after Esc")
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            fail(f"{name}: the viewer ended with {status}")
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(fd)
    print(f"term_late_replies: ok {name}")


def main():
    if len(sys.argv) != 2:
        print("usage: late_replies.py BUILD_DIR", file=sys.stderr)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    viewer = os.path.join(build, "morvel")
    with tempfile.TemporaryDirectory() as scratch:
        demo = os.path.join(scratch, "demo")
        if os.spawnv(os.P_WAIT, os.path.join(build, "morvel-demo"), ["morvel-demo", demo]) != 0:
            fail("morvel-demo failed")
        for name, pieces in CASES.items():
            run_case(viewer, demo, name, pieces)


main()
