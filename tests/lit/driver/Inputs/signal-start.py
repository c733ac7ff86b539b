#!/usr/bin/env python3
# signal-start.py WORK HOLD DRIVER ARGS...: runs "DRIVER ARGS..." in the new folder WORK, with a
# private TMPDIR, as the leader of a new session, and sends SIGINT to its process group (as a
# terminal does) exactly while a child program is about to start. HOLD says what holds the run
# there until the signal has come:
#   standin  the Clang-based driver's stand-in waits in its start window ($KVC_STANDIN_START_WAIT),
#            its signals held, and makes a file when it is there;
#   stdout   the driver's standard output is a pipe that is full, so that the driver blocks while
#            it flushes that output just before it starts a child (reading the pipe starts once
#            the signal is sent).
# Every source WORK holds (s0.c ... s5.c) includes "block.h", a FIFO that nobody writes: a
# compiler that started stops there. Then the script waits until the driver has ended, or until a
# compiler waits on the FIFO: one that does started although the signal had come. Prints the
# driver's status (negative: ended by that signal), whether a compiler started after the signal,
# how many processes of the session outlived the driver, the files the run left in WORK and what
# was left in TMPDIR. Nothing is ever released: a run that ends has ended without its compile.
import fcntl
import os
import signal
import subprocess
import sys
import threading

from signal_common import make_blocked_sources, processes, release, session_processes, wait_for

work, hold, command = sys.argv[1], sys.argv[2], sys.argv[3:]
# A way out instead of a hang, not a measure: a run that never gets as far, or that never ends.
patience = 120


os.mkdir(work)
tmp = os.path.join(work, "tmp")
os.mkdir(tmp)
fifo = make_blocked_sources(work)
before = set(os.listdir(work))
env = dict(os.environ, TMPDIR=tmp, TMP=tmp, TEMP=tmp)
window = work + ".window"
stdout = subprocess.DEVNULL
if hold == "standin":
    env["KVC_STANDIN_START_WAIT"] = window
else:
    reader, stdout = os.pipe()
    flags = fcntl.fcntl(stdout, fcntl.F_GETFL)
    fcntl.fcntl(stdout, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        while True:
            os.write(stdout, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(stdout, fcntl.F_SETFL, flags)
proc = subprocess.Popen(command, cwd=work, env=env, stdout=stdout, stderr=subprocess.DEVNULL,
                        start_new_session=True)

if hold == "standin":
    def is_held():
        return os.path.exists(window)
else:
    os.close(stdout)

    def is_held():
        return session_processes(proc.pid).get(proc.pid, "").endswith("pipe_write")
wait_for(lambda: is_held() or proc.poll() is not None, patience)
if not is_held():
    print("the run was not held before a child started")
os.killpg(proc.pid, signal.SIGINT)
if hold == "stdout":
    # The driver may write what it still holds: the pipe is read to its end from now on.
    threading.Thread(target=lambda: [None for _ in iter(lambda: os.read(reader, 65536), b"")],
                     daemon=True).start()


def compiler_waits():
    return "wait_for_partner" in session_processes(proc.pid).values()


wait_for(lambda: proc.poll() is not None or compiler_waits(), patience)
started = compiler_waits()
if proc.poll() is None and not started:
    print("the driver did not end")
# What outlived the driver, if anything, had its own way out (a compiler released by nothing
# waits for ever): the count is taken once the session has no process left or one waits.
wait_for(lambda: not session_processes(proc.pid) or compiler_waits(), patience)
left_running = session_processes(proc.pid)
for pid in left_running:
    os.kill(pid, signal.SIGKILL)
if proc.poll() is None:
    os.killpg(proc.pid, signal.SIGKILL)
status = proc.wait()
release(fifo)

print(f"status: {status}")
print("compiler started after the signal: " + ("yes" if started else "no"))
print(f"running after the end: {len(left_running)}")
print("outputs:" + "".join(f" {name}" for name in sorted(set(os.listdir(work)) - before)))
print("left:" + "".join(f" {name}" for name in sorted(os.listdir(tmp))))
