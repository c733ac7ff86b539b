#!/usr/bin/env python3
# terminal-input.py TEXT DRIVER ARGS...: runs "DRIVER ARGS..." as the foreground job of a new
# pseudo-terminal (its standard streams, without echo), types TEXT ("\n" for a line end) and the
# end-of-file character, and prints what the terminal showed, then the driver's status.
import os
import pty
import select
import signal
import sys
import termios
import time

text = sys.argv[1].replace("\\n", "\n").encode()
# Only a way out instead of a hang (a program stopped at its read of the terminal), not a measure.
patience = 120

pid, master = pty.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])

attrs = termios.tcgetattr(master)
attrs[3] &= ~termios.ECHO
termios.tcsetattr(master, termios.TCSANOW, attrs)
# The terminal keeps the lines for whoever reads it first.
os.write(master, text + attrs[6][termios.VEOF])


def read_shown():
    try:
        return os.read(master, 4096)
    except OSError:  # the terminal's last process has ended
        return b""


shown = b""
deadline = time.monotonic() + patience
status = None
while status is None and time.monotonic() < deadline:
    if select.select([master], [], [], 0.05)[0]:
        shown += read_shown()
    ended, wait_status = os.waitpid(pid, os.WNOHANG)
    if ended == pid:
        status = os.waitstatus_to_exitcode(wait_status)
if status is None:
    print("the driver did not end")
    os.killpg(pid, signal.SIGKILL)
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
while select.select([master], [], [], 0)[0]:
    more = read_shown()
    if not more:
        break
    shown += more
sys.stdout.write(shown.decode(errors="replace").replace("\r\n", "\n"))
print(f"status: {status}")
