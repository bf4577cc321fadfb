#!/usr/bin/env python3
"""Waits until the terminal outside tmux answers a kitty graphics query through tmux's
pass-through: kitty, started afresh on software OpenGL on a busy machine, can answer its
first queries later than the viewer waits for them (1 s inside a multiplexer), and the
viewer then rightly shows symbols. Run in the pane before the viewer, so that the viewer
meets a terminal that is ready. The terminal's modes are put back as they were.

    terminal_ready.py SECONDS

Exit status 0 once the answer came, 1 when none came within SECONDS.
"""
import os
import re
import select
import sys
import termios
import time

QUERY = b"\x1bPtmux;\x1b\x1b_Gi=7,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
ANSWER = re.compile(rb"\x1b_Gi=7[;,][^\x1b]*\x1b\\")


def main():
    limit = float(sys.argv[1])
    fd = os.open("/dev/tty", os.O_RDWR | os.O_NOCTTY)
    before = termios.tcgetattr(fd)
    raw = termios.tcgetattr(fd)
    raw[3] &= ~(termios.ICANON | termios.ECHO)  # lflag: no line mode, no echo
    raw[6][termios.VMIN] = 1
    raw[6][termios.VTIME] = 0
    got = b""
    try:
        termios.tcsetattr(fd, termios.TCSANOW, raw)
        os.write(fd, QUERY)
        deadline = time.monotonic() + limit
        while not ANSWER.search(got):
            left = deadline - time.monotonic()
            if left <= 0:
                return 1
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                got += os.read(fd, 256)
        return 0
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, before)
        os.close(fd)


sys.exit(main())
