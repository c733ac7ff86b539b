#!/usr/bin/env python3
# The driver's own link of a small C program, `kvc -i_kvc-fallback hello.o -o hello` (start-up,
# finalisation with its host probes, the link command, GNU ld), against `gcc hello.o -o hello`,
# which runs collect2 and ld. Both really link; the two run in turn, run by run, on a shared
# machine; the medians, their ratio and difference, and, with strace, every program the driver
# started (the probes and ld).
# Usage: bench/link_bench.py [--build DIR] [--runs N]   (DIR: a configured, built tree)
import argparse
import collections
import os
import statistics
import subprocess
import sys
import tempfile

from bench_runs import programs_started, timed_run

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n'


def one_run(argv, cwd, env):
    return timed_run(argv, cwd, env, "link_bench")


def show_programs(who, started):
    # The link lines are long: each program with the start of its arguments, then a count by
    # program.
    print(f"programs {who} started: {len(started)}")
    for argv in started:
        print(f"  {argv[:110]}{'...' if len(argv) > 110 else ''}")
    names = collections.Counter(os.path.basename(a.split(",", 1)[0].strip('"')) for a in started)
    print("  by program: " + ", ".join(f"{n} {c}" for n, c in sorted(names.items())))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=50)
    args = ap.parse_args()
    kvc = os.path.join(os.path.abspath(args.build), "stage", "bin", "kvc")
    if not os.path.exists(kvc):
        sys.exit(f"link_bench: {kvc} is not built")
    env = {k: v for k, v in os.environ.items() if k != "LIBRARY_PATH"}

    with tempfile.TemporaryDirectory() as tree:
        with open(os.path.join(tree, "hello.c"), "w") as f:
            f.write(SOURCE)
        subprocess.run(["clang-14", "-c", "hello.c", "-o", "hello.o"], cwd=tree, check=True)
        commands = {
            "kvc -i_kvc-fallback hello.o -o hello": [kvc, "-i_kvc-fallback", "hello.o", "-o",
                                                     "hello"],
            "gcc hello.o -o hello": ["gcc", "hello.o", "-o", "hello"],
        }
        for _ in range(3):  # warm the caches
            for argv in commands.values():
                one_run(argv, tree, env)
        times = collections.defaultdict(list)
        for _ in range(args.runs):
            for name, argv in commands.items():
                times[name].append(one_run(argv, tree, env))
        started = programs_started(commands["kvc -i_kvc-fallback hello.o -o hello"], tree, env)
        gcc_started = programs_started(commands["gcc hello.o -o hello"], tree, env)

    medians = {name: statistics.median(t) * 1000.0 for name, t in times.items()}
    kvc_ms = medians["kvc -i_kvc-fallback hello.o -o hello"]
    gcc_ms = medians["gcc hello.o -o hello"]
    print(f"median of {args.runs} runs each, the two in turn, {os.cpu_count()} processors")
    print("| command | median ms |")
    print("|---|---|")
    for name, value in medians.items():
        print(f"| {name} | {value:.2f} |")
    print(f"\nkvc / gcc: {kvc_ms / gcc_ms:.2f}x; kvc - gcc: {kvc_ms - gcc_ms:.2f} ms")
    if started is not None:
        show_programs("kvc", started)
        show_programs("gcc", gcc_started)


if __name__ == "__main__":
    main()
