# Shared by the benchmark scripts: one timed run of a command that must succeed, and the programs
# a run starts.
import shutil
import subprocess
import sys
import tempfile
import time


def timed_run(argv, cwd, env, script):
    """Wall time of one run; a failing command ends the benchmark with its error output."""
    start = time.perf_counter()
    result = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{script}: {' '.join(argv[:3])} failed:\n{result.stderr}")
    return elapsed


def programs_started_traced(argv, cwd, env):
    """Runs the command once under strace: its result (output as text) and the argument lists
    of the programs it started, the command itself left out; None for the list without strace."""
    strace = shutil.which("strace")
    if not strace:
        return subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True), None
    with tempfile.NamedTemporaryFile(mode="r", suffix=".trace") as trace:
        result = subprocess.run([strace, "-f", "-qq", "-s", "4096", "-e", "trace=execve",
                                 "-e", "signal=none", "-o", trace.name, *argv],
                                cwd=cwd, env=env, capture_output=True, text=True)
        lines = trace.read().splitlines()
    started = []
    pending = {}  # pid -> argument list of an execve that another process interrupted
    for line in lines:
        pid, _, call = line.partition(" ")
        if "execve(" in call:
            args = call.split("execve(", 1)[1].split("[", 1)[1].split("]", 1)[0]
            if call.endswith("<unfinished ...>"):
                pending[pid] = args
            elif call.rstrip().endswith("= 0"):
                started.append(args)
        elif "<... execve resumed>" in call and pid in pending:
            args = pending.pop(pid)
            if call.rstrip().endswith("= 0"):
                started.append(args)
    # The first is the command itself.
    return result, started[1:]


def programs_started(argv, cwd, env):
    """The argument lists of the programs one run of the command starts, or None without
    strace."""
    return programs_started_traced(argv, cwd, env)[1]
