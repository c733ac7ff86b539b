# What the signal tests share: the processes as /proc shows them, those of one session, a wait
# for a condition, and sources s0.c ... s5.c that include "block.h", a FIFO that nobody writes, so
# that each compiler of one waits there until it is ended or the FIFO is released.
import errno
import os
import time

SOURCES = [f"s{i}.c" for i in range(6)]


def processes(*files):
    """Yields each process as its pid, the fields of its stat after the command name, and the
    contents of the other /proc files named (bytes); one that ends meanwhile is left out."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            contents = []
            for name in files:
                with open(f"/proc/{entry}/{name}", "rb") as f:
                    contents.append(f.read())
        except OSError:
            continue
        yield int(entry), fields, contents


def session_processes(sid):
    """The running processes of the session, with the kernel function each one waits in."""
    return {pid: wchan.decode() for pid, fields, (wchan,) in processes("wchan")
            if int(fields[3]) == sid and fields[0] != "Z"}


def wait_for(condition, patience):
    """Polls condition until it holds or patience (seconds) runs out; its last value."""
    deadline = time.monotonic() + patience
    while not (value := condition()) and time.monotonic() < deadline:
        time.sleep(0.01)
    return value


def make_blocked_sources(folder):
    """Writes the FIFO and the sources into folder; returns the FIFO's path."""
    fifo = os.path.join(folder, "block.h")
    os.mkfifo(fifo)
    for i, name in enumerate(SOURCES):
        with open(os.path.join(folder, name), "w") as f:
            f.write(f'#include "block.h"\nint f{i}(void) {{ return {i}; }}\n')
    return fifo


def release(fifo):
    """Opens and closes the FIFO for writing: its readers read the end. False when none was."""
    try:
        os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
        return True
    except OSError as e:
        if e.errno != errno.ENXIO:
            raise
        return False
