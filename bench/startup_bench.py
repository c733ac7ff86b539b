#!/usr/bin/env python3
# The driver's start-up cost on the runs a configure script and a build repeat thousands of
# times, each against the command a user would run instead: a compile of hello.c against
# clang-14 and gcc, the driver's own link against gcc's (both really link: collect2 and ld for
# gcc), and the version requests against gcc's. The commands of a line run in turn, run by run,
# on a shared machine; the medians, the ratio of the medians and the median of the run-by-run
# ratios, the programs each command started, and, where strace is there, the driver's time split
# between each program it started and the driver itself (strace reads its clock where each
# program starts and ends; the traced runs are slower than the timed ones).
# Usage: bench/startup_bench.py [--build DIR] [--runs N] [--only NAME,...]
#        (DIR: a configured, built tree; NAME: compile, link, dumpversion, version)
import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile

from bench_runs import programs_started, show_programs, timed_run, traced_run

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n'


def lines(kvc):
    """(name, the driver's command, [(a reference's label, its command)]); the first reference
    is the one the line's goal is measured against."""
    fallback = [kvc, "-i_kvc-fallback"]
    return [
        ("compile", fallback + ["-c", "hello.c", "-o", "kvc.o"],
         [("clang-14 -c hello.c", ["clang-14", "-c", "hello.c", "-o", "clang.o"]),
          ("gcc -c hello.c", ["gcc", "-c", "hello.c", "-o", "gcc.o"])]),
        ("link", fallback + ["hello.o", "-o", "hello-kvc"],
         [("gcc hello.o -o hello", ["gcc", "hello.o", "-o", "hello-gcc"])]),
        ("dumpversion", fallback + ["-dumpversion"],
         [("gcc -dumpversion", ["gcc", "-dumpversion"])]),
        ("version", fallback + ["--version"], [("gcc --version", ["gcc", "--version"])]),
    ]


def program_label(args):
    """A started program as "name -opt ...": its name and its leading options (two at most)."""
    argv = re.findall(r'"((?:[^"\\]|\\.)*)"', args)
    options = [item for item in argv[1:3] if item.startswith("-")]
    return " ".join([os.path.basename(argv[0])] + options)


def child_times(argv, cwd, env):
    """The driver's whole time and, per program it started itself (labelled by its first
    program), the time from its start to its end, in seconds; None without strace. A program
    that replaces itself (the front end's stand-in running clang) counts as the first one; what
    a child starts in turn counts in the child's time."""
    _, processes = traced_run(argv, cwd, env, timed=True)
    if not processes or processes[0].ended is None:
        return None
    driver = processes[0]
    per_program = collections.defaultdict(float)
    for process in processes[1:]:
        if process.parent == driver.pid and process.ended is not None:
            per_program[program_label(process.programs[0])] += process.ended - process.started
    return driver.ended - driver.started, dict(per_program)


def breakdown(argv, cwd, env, runs):
    """Medians over the runs, in ms: the whole run, each program, and the driver's own rest;
    None without strace."""
    totals, programs = [], collections.defaultdict(list)
    for run in range(runs):
        measured = child_times(argv, cwd, env)
        if measured is None:
            return None
        total, per_program = measured
        totals.append(total)
        for name in set(per_program) | set(programs):
            # A program missing from a run took no time in it.
            programs[name] += [0.0] * (run - len(programs[name]))
            programs[name].append(per_program.get(name, 0.0))
    children = {name: statistics.median(t) * 1000.0 for name, t in programs.items()}
    whole = statistics.median(totals) * 1000.0
    return whole, children, whole - sum(children.values())


def run_line(name, own, references, tree, env, runs):
    commands = [("kvc " + " ".join(own[1:]), own)] + references
    for _ in range(3):  # warm the caches
        for _, argv in commands:
            timed_run(argv, tree, env, "startup_bench")
    times = collections.defaultdict(list)
    for _ in range(runs):
        for label, argv in commands:
            times[label].append(timed_run(argv, tree, env, "startup_bench"))
    own_label = commands[0][0]
    own_ms = statistics.median(times[own_label]) * 1000.0
    print(f"\n## {name}")
    print("| command | median ms | kvc / it (medians) | kvc / it (run by run) |")
    print("|---|---|---|---|")
    print(f"| {own_label} | {own_ms:.2f} | | |")
    for label, _ in references:
        ref_ms = statistics.median(times[label]) * 1000.0
        paired = statistics.median(a / b for a, b in zip(times[own_label], times[label]))
        print(f"| {label} | {ref_ms:.2f} | {own_ms / ref_ms:.2f} | {paired:.2f} |")
    started = programs_started(own, tree, env)
    if started is None:
        return
    show_programs("kvc", started)
    for label, argv in references:
        show_programs(label, programs_started(argv, tree, env))
    split = breakdown(own, tree, env, max(5, runs // 3))
    if split is not None:
        whole, children, rest = split
        parts = "".join(f"{n} {ms:.1f}; " for n, ms in sorted(children.items(),
                                                            key=lambda kv: -kv[1]))
        print(f"kvc under strace, ms (medians): whole {whole:.1f}; {parts}"
              f"the driver itself {rest:.1f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--only", default="", help="comma-separated line names")
    args = ap.parse_args()
    kvc = os.path.join(os.path.abspath(args.build), "stage", "bin", "kvc")
    if not os.path.exists(kvc):
        sys.exit(f"startup_bench: {kvc} is not built")
    env = {k: v for k, v in os.environ.items() if k != "LIBRARY_PATH"}
    chosen = [n for n in args.only.split(",") if n]
    known = [name for name, _, _ in lines(kvc)]
    if any(n not in known for n in chosen):
        sys.exit(f"startup_bench: --only takes {', '.join(known)}")

    with tempfile.TemporaryDirectory() as tree:
        with open(os.path.join(tree, "hello.c"), "w") as f:
            f.write(SOURCE)
        subprocess.run(["clang-14", "-c", "hello.c", "-o", "hello.o"], cwd=tree, check=True)
        load = os.getloadavg()
        print(f"median of {args.runs} runs each, the commands of a line in turn, "
              f"{os.cpu_count()} processors, load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
        for name, own, references in lines(kvc):
            if not chosen or name in chosen:
                run_line(name, own, references, tree, env, args.runs)
        load = os.getloadavg()
        print(f"\nload at the end {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")


if __name__ == "__main__":
    main()
