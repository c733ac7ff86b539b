#!/usr/bin/env python3
# The cost of one pass of the own pipeline when nothing is compiled: `kvc -i_kvc-fallback -c x.o`
# (start-up, the option loop, finalisation with its host probes, the object reported unused)
# against `gcc -c x.o`, which likewise has nothing to do. The two run in turn, run by run, on a
# shared machine; the medians, their ratio and difference, and, with strace, the programs the
# driver starts (each host probe at most once in a pass).
# Usage: bench/pass_bench.py [--build DIR] [--runs N]   (DIR: a configured, built tree)
import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_runs import programs_started

HERE = os.path.dirname(os.path.abspath(__file__))


def one_run(argv, cwd, env):
    start = time.perf_counter()
    subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=100)
    args = ap.parse_args()
    driver = os.path.join(os.path.abspath(args.build), "stage", "bin", "kvc-cc")
    if not os.path.exists(driver):
        sys.exit(f"pass_bench: {driver} is not built")
    env = {k: v for k, v in os.environ.items() if k != "LIBRARY_PATH"}

    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, "bin"))
        shutil.copy2(driver, os.path.join(tree, "bin", "kvc-cc"))
        os.symlink("kvc-cc", os.path.join(tree, "bin", "kvc"))
        subprocess.run(["gcc", "-c", "-x", "c", "/dev/null", "-o", os.path.join(tree, "x.o")],
                       check=True)
        kvc = [os.path.join(tree, "bin", "kvc"), "-i_kvc-fallback", "-c", "x.o"]
        gcc = ["gcc", "-c", "x.o"]
        for _ in range(5):  # warm the caches
            one_run(kvc, tree, env)
            one_run(gcc, tree, env)
        times = collections.defaultdict(list)
        for _ in range(args.runs):
            times["kvc"].append(one_run(kvc, tree, env))
            times["gcc"].append(one_run(gcc, tree, env))
        started = programs_started(kvc, tree, env)

    kvc_ms = statistics.median(times["kvc"]) * 1000.0
    gcc_ms = statistics.median(times["gcc"]) * 1000.0
    print(f"median of {args.runs} runs each, the two in turn")
    print("| command | median ms |")
    print("|---|---|")
    print(f"| kvc -i_kvc-fallback -c x.o | {kvc_ms:.2f} |")
    print(f"| gcc -c x.o | {gcc_ms:.2f} |")
    print(f"\nkvc / gcc: {kvc_ms / gcc_ms:.2f}x; kvc - gcc: {kvc_ms - gcc_ms:.2f} ms")
    if started is not None:
        print(f"programs kvc started: {len(started)}")
        for argv in started:
            print(f"  {argv}")


if __name__ == "__main__":
    main()
