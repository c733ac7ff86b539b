#!/usr/bin/env python3
# reader-gone.py WORK DRIVER ARGS...: runs "DRIVER ARGS..." in the new folder WORK, with a private
# TMPDIR, as the leader of a new session, its standard output and error on a pipe, as in
# "DRIVER ARGS... 2>&1 | head -1". WORK holds main.c and s0.c ... s5.c; each sN.c includes
# "block.h", a FIFO that nobody writes yet. Once a compiler waits there (everything it wrote
# before is in the pipe), the reader goes away: the pipe's reading end is closed, and only then
# is the FIFO released, so that the next message of the run meets a pipe that nobody reads.
# After the driver ended, prints its status (negative: ended by that signal), how many processes
# of the session outlived it, the files the run left in WORK and what was left in TMPDIR.
import os
import signal
import subprocess
import sys

from signal_common import make_blocked_sources, processes, release, session_processes, wait_for

work, command = sys.argv[1], sys.argv[2:]
# A way out instead of a hang, not a measure: a run that never gets as far, or that never ends.
patience = 120


os.mkdir(work)
tmp = os.path.join(work, "tmp")
os.mkdir(tmp)
fifo = make_blocked_sources(work)
with open(os.path.join(work, "main.c"), "w") as f:
    f.write("int main(void) { return 0; }\n")
before = set(os.listdir(work))
env = dict(os.environ, TMPDIR=tmp, TMP=tmp, TEMP=tmp)
reader, writer = os.pipe()
proc = subprocess.Popen(command, cwd=work, env=env, stdout=writer, stderr=writer,
                        start_new_session=True, restore_signals=True)
os.close(writer)
if not wait_for(lambda: "wait_for_partner" in session_processes(proc.pid).values() or
                proc.poll() is not None, patience) or proc.poll() is not None:
    print("no compiler waited on the FIFO")
os.close(reader)
wait_for(lambda: release(fifo) or proc.poll() is not None, patience)
try:
    status = proc.wait(timeout=patience)
except subprocess.TimeoutExpired:
    print("the driver did not end")
    os.killpg(proc.pid, signal.SIGKILL)
    status = proc.wait()
wait_for(lambda: not session_processes(proc.pid), patience)
left_running = session_processes(proc.pid)
for pid in left_running:
    os.kill(pid, signal.SIGKILL)

print(f"status: {status}")
print(f"running after the end: {len(left_running)}")
print("outputs:" + "".join(f" {name}" for name in sorted(set(os.listdir(work)) - before)))
print("left:" + "".join(f" {name}" for name in sorted(os.listdir(tmp))))
