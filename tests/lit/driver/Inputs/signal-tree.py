#!/usr/bin/env python3
# signal-tree.py SIGNAL BLOCKED DRIVER ARGS...: runs "DRIVER ARGS..." in a folder of its own, with
# a private TMPDIR, as the leader of a new session, so that every process started under it is
# found by its session. The folder holds main.c and s0.c ... s5.c; each sN.c includes "block.h", a
# FIFO that nobody writes, so the compilers that read it wait there. Once BLOCKED processes of the
# session wait to open it, SIGNAL (a name such as TERM) goes to the driver's own pid. After the
# driver ended, prints its status (negative: ended by that signal), how many processes of the
# session still ran, whether anything still read the FIFO, the files that the run left in the
# folder, those that appeared there afterwards (the FIFO is opened and closed first: a compiler
# still waiting there compiles to the end now), and what was left in TMPDIR.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from signal_common import make_blocked_sources, processes, release, session_processes

sig, blocked = getattr(signal, "SIG" + sys.argv[1]), int(sys.argv[2])
command = sys.argv[3:]
# Ways out instead of a hang, not measures: a driver that never gets as far, or processes that
# outlived it and never end.
patience = 300


work = tempfile.mkdtemp(prefix="sigtree")
tmp = os.path.join(work, "tmp")
os.mkdir(tmp)
fifo = make_blocked_sources(work)
with open(os.path.join(work, "main.c"), "w") as f:
    f.write("int main(void) { return 0; }\n")
before = set(os.listdir(work))
env = dict(os.environ, TMPDIR=tmp, TMP=tmp, TEMP=tmp)
proc = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, start_new_session=True)
deadline = time.monotonic() + patience
waiting = 0
while waiting < blocked and proc.poll() is None and time.monotonic() < deadline:
    time.sleep(0.01)
    waiting = list(session_processes(proc.pid).values()).count("wait_for_partner")
if waiting < blocked:
    print(f"only {waiting} processes waited on the FIFO")
if proc.poll() is None:
    os.kill(proc.pid, sig)
try:
    status = proc.wait(timeout=patience)
except subprocess.TimeoutExpired:
    print("the driver did not end")
    os.kill(proc.pid, signal.SIGKILL)
    status = proc.wait()
outputs = set(os.listdir(work)) - before

# What the driver killed ends at once; what it left running waits on the FIFO for ever.
end = time.monotonic() + 10
while session_processes(proc.pid) and time.monotonic() < end:
    time.sleep(0.01)
orphans = session_processes(proc.pid)
readers = release(fifo)
# Processes that outlived the driver now compile to the end; wait for them, and end any that
# still hangs after all.
while session_processes(proc.pid) and time.monotonic() < deadline:
    release(fifo)
    time.sleep(0.01)
for pid in session_processes(proc.pid):
    os.kill(pid, signal.SIGKILL)

print(f"status: {status}")
print(f"running after the end: {len(orphans)}")
print("fifo read after the end: " + ("yes" if readers else "no"))
print("outputs:" + "".join(f" {name}" for name in sorted(outputs)))
later = set(os.listdir(work)) - before - outputs
print("written after the end:" + "".join(f" {name}" for name in sorted(later)))
print("left:" + "".join(f" {name}" for name in sorted(os.listdir(tmp))))
shutil.rmtree(work)
