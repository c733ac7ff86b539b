#!/usr/bin/env python3
# signal-jobs.py DRIVER SIGNAL RUNS: runs "DRIVER -i_kvc-fallback -c -multiple-processes=4
# s0.c ... s5.c" RUNS times, each in a folder of its own with a private TMPDIR. Every source
# includes "block.h", a FIFO that nobody writes, so each front end waits there until it is ended.
# Once four front ends run (children of the driver whose command holds "-cc1"), SIGNAL (a name
# such as TERM) goes to the driver's own pid, not to its process group. After the driver ended,
# prints over all runs: its statuses (negative: ended by that signal), how many of the jobs still
# ran, whether anything still read the FIFO, the objects written (the FIFO is opened and closed
# first: a job still waiting there compiles to the end now), and what was left in the temporary
# folders.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from signal_common import SOURCES as sources, make_blocked_sources, processes, release

driver, sig, runs = sys.argv[1], getattr(signal, "SIG" + sys.argv[2]), int(sys.argv[3])
# Only for a driver that never gets as far: a way out instead of a hang, not a measure.
patience = 300


def running_children(parent):
    """The front ends that the driver runs: its children whose command holds "-cc1"."""
    return [pid for pid, fields, (cmdline,) in processes("cmdline")
            if int(fields[1]) == parent and b"-cc1" in cmdline.split(b"\0")]


def runs_still(pid):
    """Whether the process runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


statuses, still_running, readers, objects, left = set(), 0, False, [], []
for run in range(runs):
    work = tempfile.mkdtemp(prefix="sigjobs")
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    fifo = make_blocked_sources(work)
    env = dict(os.environ, TMPDIR=tmp, TMP=tmp, TEMP=tmp)
    proc = subprocess.Popen([driver, "-i_kvc-fallback", "-c", "-multiple-processes=4"] + sources,
                            cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + patience
    jobs = []
    while len(jobs) < 4 and proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
        jobs = running_children(proc.pid)
    if len(jobs) < 4:
        print(f"run {run}: the driver did not start four jobs")
    if proc.poll() is None:
        os.kill(proc.pid, sig)
    statuses.add(proc.wait())
    orphans = [pid for pid in jobs if runs_still(pid)]
    still_running += len(orphans)
    readers = release(fifo) or readers
    # Jobs that outlived the driver now compile to the end; wait for them, and end any that
    # still hangs after all.
    while any(runs_still(pid) for pid in orphans) and time.monotonic() < deadline:
        release(fifo)
        time.sleep(0.01)
    for pid in orphans:
        if runs_still(pid):
            os.kill(pid, signal.SIGKILL)
    objects += sorted(name for name in os.listdir(work) if name.endswith(".o"))
    left += sorted(os.listdir(tmp))
    shutil.rmtree(work)

print("statuses:" + "".join(f" {s}" for s in sorted(statuses)))
print(f"running after the end: {still_running}")
print("fifo read after the end: " + ("yes" if readers else "no"))
print("objects:" + "".join(f" {name}" for name in objects))
print("left:" + "".join(f" {name}" for name in left))
