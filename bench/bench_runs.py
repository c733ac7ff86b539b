# Shared by the benchmark scripts: one timed run of a command that must succeed, and the programs
# a run starts (with, when asked, the time each of them took).
import collections
import os
import re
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


# A process of a traced run: the argument lists of the programs it ran (a stand-in that replaces
# itself runs two), the process that started it, and, in a timed trace, the clock when it first
# ran a program and when it ended.
Process = collections.namedtuple("Process", "pid programs parent started ended")

# "PID [SECONDS.MICROS] CALL": strace's line with -f and -o, its clock with -ttt.
TRACE_LINE = re.compile(r"^(\d+) +(?:(\d+\.\d+) )?(.*)$")
UNFINISHED = " <unfinished ...>"
RESUMED = re.compile(r"^<\.\.\. \w+ resumed>")
STARTS_PROCESS = ("clone(", "clone3(", "fork(", "vfork(")
RETURNS = re.compile(r"\)\s+= (\S+)")


def execve_arguments(call):
    """The argument list of an execve line, as strace prints it (quoted items, commas)."""
    return call.split("execve(", 1)[1].split("[", 1)[1].split("]", 1)[0]


def traced_run(argv, cwd, env, timed=False):
    """Runs the command once under strace: its result (output as text) and its processes in the
    order they first ran a program, the command itself first; None for the processes without
    strace. `timed` has strace read its clock at each program's start and end."""
    strace = shutil.which("strace")
    if not strace:
        return subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True), None
    calls = "trace=execve,exit_group,clone,clone3,fork,vfork"
    clock = ["-ttt", "--seccomp-bpf"] if timed else []
    with tempfile.NamedTemporaryFile(mode="r", suffix=".trace") as trace:
        result = subprocess.run([strace, "-f", "-qq", *clock, "-s", "4096", "-e", calls,
                                 "-e", "signal=none", "-o", trace.name, *argv],
                                cwd=cwd, env=env, capture_output=True, text=True)
        lines = trace.read().splitlines()
    programs, parent, started, ended = {}, {}, {}, {}
    order = []
    pending = {}  # pid -> (clock, start of a call that another process interrupted)
    for line in lines:
        m = TRACE_LINE.match(line)
        if not m:
            continue
        pid, when, call = int(m.group(1)), float(m.group(2) or 0), m.group(3).rstrip()
        if call.endswith(UNFINISHED):
            if call.startswith("exit_group("):  # never resumes
                ended[pid] = when
            else:
                pending[pid] = (when, call[:-len(UNFINISHED)])
            continue
        if RESUMED.match(call):
            if pid not in pending:
                continue
            when, start = pending.pop(pid)
            call = start + RESUMED.sub("", call, count=1)
        returned = RETURNS.findall(call)
        result_text = returned[-1] if returned else ""
        if call.startswith("execve("):
            if result_text == "0":
                if pid not in programs:
                    order.append(pid)
                    programs[pid] = []
                    started[pid] = when
                programs[pid].append(execve_arguments(call))
        elif call.startswith(STARTS_PROCESS):
            if result_text.isdigit() and int(result_text) > 0:
                parent[int(result_text)] = pid
        elif call.startswith("exit_group("):
            ended[pid] = when
    processes = [Process(pid, programs[pid], parent.get(pid), started[pid], ended.get(pid))
                 for pid in order]
    return result, processes


def programs_started_traced(argv, cwd, env):
    """Runs the command once under strace: its result (output as text) and the argument lists
    of the programs it started, the command itself left out; None for the list without strace."""
    result, processes = traced_run(argv, cwd, env)
    if processes is None:
        return result, None
    return result, [args for process in processes for args in process.programs][1:]


def programs_started(argv, cwd, env):
    """The argument lists of the programs one run of the command starts, or None without
    strace."""
    return programs_started_traced(argv, cwd, env)[1]


def program_name(args):
    """The file name of the program an execve argument list runs."""
    return os.path.basename(args.split(",", 1)[0].strip().strip('"'))


def show_programs(who, started, width=110):
    """Each program started, with the start of its arguments (link lines are long), then a count
    by program."""
    print(f"programs {who} started: {len(started)}")
    for args in started:
        print(f"  {args[:width]}{'...' if len(args) > width else ''}")
    names = collections.Counter(program_name(args) for args in started)
    print("  by program: " + ", ".join(f"{n} {c}" for n, c in sorted(names.items())))
