#!/usr/bin/env python3
"""What a tmux pane shows once the viewer in it is quiet: capture-pane -p -e -N of the pane,
taken only while the viewer sleeps in poll() (its key wait: everything it had to write is
written) and tmux has read every byte the viewer wrote (nothing waits on the pane's pty), and
kept only when the viewer did not run at all while it was taken (its context switches are the
same before and after). tmux parses what it reads before it takes its next command, so such a
capture never holds a picture half written, however loaded the machine: a viewer stalled in the
middle of a frame is not asleep in poll(), and one whose bytes wait in the pty is not quiet.

    quiet_capture.py SOCKET VIEWER_PID OUT [SECONDS]

Exits 0 with the capture in OUT, 1 when no quiet moment came within SECONDS (default 20), 2
when the pane's pty can't be looked into. Linux only: the pane's pty master is borrowed from
the tmux server with pidfd_getfd(2) (the same user, or root) to ask how much it holds unread.
"""
import ctypes
import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

SYS_PIDFD_OPEN = 434
SYS_PIDFD_GETFD = 438
POLL_CALLS = {"7", "271"}  # poll, ppoll (x86-64)
libc = ctypes.CDLL(None, use_errno=True)


def tmux(socket, *args):
    return subprocess.run(["tmux", "-S", socket, *args], check=True, capture_output=True,
                          text=True, timeout=10).stdout


def pane_master(socket):
    """A copy of the tmux server's fd of the pane's pty master, found by its tty index."""
    server = int(tmux(socket, "display-message", "-p", "-t", "morvel", "#{pid}"))
    index = tmux(socket, "display-message", "-p", "-t", "morvel", "#{pane_tty}").strip()
    index = index.rsplit("/", 1)[-1]
    for fd in os.listdir(f"/proc/{server}/fd"):
        try:
            if not os.readlink(f"/proc/{server}/fd/{fd}").endswith("ptmx"):
                continue
            with open(f"/proc/{server}/fdinfo/{fd}") as info:
                if f"tty-index:\t{index}\n" not in info.read():
                    continue
        except OSError:
            continue
        pidfd = libc.syscall(SYS_PIDFD_OPEN, server, 0)
        if pidfd < 0:
            raise OSError(ctypes.get_errno(), "pidfd_open of the tmux server")
        copy = libc.syscall(SYS_PIDFD_GETFD, pidfd, int(fd), 0)
        os.close(pidfd)
        if copy < 0:
            raise OSError(ctypes.get_errno(), "pidfd_getfd of the pane's pty")
        return copy
    raise OSError(0, f"no pty master of {index} in the tmux server {server}")


def viewer_state(pid):
    """(asleep in poll, context switches) of the viewer's main thread; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as call:
            number = call.read().split()[0]
        switches = 0
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if "ctxt_switches:" in line:  # voluntary and nonvoluntary
                    switches += int(line.split()[1])
        return state == "S" and number in POLL_CALLS, switches
    except (OSError, IndexError, ValueError):
        return None


def unread(master):
    return struct.unpack("i", fcntl.ioctl(master, termios.FIONREAD, b"\0" * 4))[0]


def main():
    socket, pid, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    try:
        master = pane_master(socket)
    except (OSError, subprocess.SubprocessError, ValueError) as e:
        print(f"quiet_capture: can't look into the pane's pty: {e}", file=sys.stderr)
        return 2
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        before = viewer_state(pid)
        if before is None:
            print("quiet_capture: the viewer ended", file=sys.stderr)
            return 1
        if before[0] and unread(master) == 0:
            shown = tmux(socket, "capture-pane", "-p", "-e", "-N", "-t", "morvel")
            if viewer_state(pid) == before:
                with open(out, "w") as f:
                    f.write(shown)
                return 0
        time.sleep(0.02)
    print(f"quiet_capture: the viewer was never quiet in {seconds} s", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
