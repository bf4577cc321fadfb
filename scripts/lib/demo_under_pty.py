#!/usr/bin/env python3
"""Drives the demo command as a user at a terminal would, on a pseudo-terminal of its own.

    demo_under_pty.py COMMAND [ARG ...]

Starts COMMAND on a new pty (80x25), waits for the shape prompt, types 0 and Enter, waits for
a picture (the terminal display's half or quadrant blocks, a sixel or a kitty graphics command),
presses Esc and waits for the end. Exits 0 when the command ended with status 0 after all of
that; otherwise says what it waited for, shows the end of what the terminal received, and
exits 1. Everything the terminal received is kept in demo.typescript in the current folder's
build/ (or the current folder) for a look afterwards.
"""

import os
import re
import pty
import select
import signal
import struct
import sys
import termios
import fcntl
import time

PROMPT = b"Enter shape number to display"
# Any of these in what follows the Enter is a picture: the block characters of the symbols
# (upper half, lower half, full block and the quadrants), a sixel's start, kitty's APC.
PICTURE = re.compile(rb"\xe2\x96[\x80-\x9f]|\x1bP[0-9;]*q|\x1b_G[^;]*a=T")
# The first start builds the project and installs packages: the prompt may take long.
PROMPT_SECONDS = 60 * 60
PICTURE_SECONDS = 120
END_SECONDS = 60


class Session:
    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = bytearray()
        self.status = None

    def pump(self, seconds):
        """Reads what the terminal receives for up to SECONDS; False once the command ended."""
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            return False
        self.seen += data
        # The build's progress line, so that a long wait shows life.
        if len(data) < 400 and PROMPT not in data:
            sys.stdout.write(data.decode("utf-8", "replace").replace("\x1b", "^["))
            sys.stdout.flush()
        return True

    def wait_for(self, what, pattern, since, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if pattern.search(self.seen, since):
                return
            if not self.pump(min(1.0, max(0.0, deadline - time.monotonic()))):
                if pattern.search(self.seen, since):
                    return
                self.give_up(f"the command ended before {what}")
        self.give_up(f"no {what} after {seconds} s")

    def wait_end(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.pump(min(1.0, max(0.0, deadline - time.monotonic()))):
                break
        else:
            self.give_up(f"the command did not end within {seconds} s of Esc")
        _, status = os.waitpid(self.pid, 0)
        self.status = status

    def give_up(self, why):
        self.keep()
        tail = bytes(self.seen[-1500:]).decode("utf-8", "replace").replace("\x1b", "^[")
        print(f"\ndemo_under_pty: {why}; the end of what the terminal received:\n{tail}",
              file=sys.stderr)
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        sys.exit(1)

    def keep(self):
        folder = "build" if os.path.isdir("build") else "."
        with open(os.path.join(folder, "demo.typescript"), "wb") as out:
            out.write(self.seen)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    session = Session(sys.argv[1:])
    session.wait_for("shape prompt", re.compile(re.escape(PROMPT)), 0, PROMPT_SECONDS)
    mark = len(session.seen)
    os.write(session.fd, b"0\r")
    session.wait_for("picture", PICTURE, mark, PICTURE_SECONDS)
    os.write(session.fd, b"\x1b")
    session.wait_end(END_SECONDS)
    session.keep()
    if not os.WIFEXITED(session.status) or os.WEXITSTATUS(session.status) != 0:
        session.give_up(f"the command ended with wait status {session.status}, not 0")
    print()


if __name__ == "__main__":
    main()
