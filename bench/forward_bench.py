#!/usr/bin/env python3
# The driver's own cost of a run forwarded to the Clang-based driver: `kvcpp -c x.cpp` in a copy
# of the staged tree whose bin/compiler/clang++ exits at once, against that program run directly,
# with gcc's driver doing nothing (`gcc -### -c x.cpp`) beside them. Median wall-clock times of
# many runs, the ratio and the difference; with strace, the programs each run starts.
# Usage: bench/forward_bench.py [--build DIR] [--runs N]   (DIR: a configured, built tree)
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_runs import programs_started

HERE = os.path.dirname(os.path.abspath(__file__))


def time_runs(argv, runs, cwd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        status = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        times.append(time.perf_counter() - start)
        if status != 0:
            sys.exit(f"forward_bench: {' '.join(argv)} failed with status {status}")
    return statistics.median(times) * 1000.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=200)
    args = ap.parse_args()
    stage = os.path.join(os.path.abspath(args.build), "stage")
    driver = os.path.join(stage, "bin", "kvc-cc")
    if not os.path.exists(driver):
        sys.exit(f"forward_bench: {driver} is not built")

    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, "bin", "compiler"))
        shutil.copy2(driver, os.path.join(tree, "bin", "kvc-cc"))
        os.symlink("kvc-cc", os.path.join(tree, "bin", "kvcpp"))
        adapter = os.path.join(tree, "bin", "compiler", "clang++")
        shutil.copy2(shutil.which("true"), adapter)
        with open(os.path.join(tree, "x.cpp"), "w") as f:
            f.write("int main() { return 0; }\n")

        commands = [
            ("kvcpp -c x.cpp", [os.path.join(tree, "bin", "kvcpp"), "-c", "x.cpp"]),
            ("adapter -c x.cpp", [adapter, "-c", "x.cpp"]),
            ("gcc -### -c x.cpp", ["gcc", "-###", "-c", "x.cpp"]),
        ]
        for _, argv in commands:  # warm the caches
            time_runs(argv, 5, tree)
        medians = {name: time_runs(argv, args.runs, tree) for name, argv in commands}
        started = programs_started(commands[0][1], tree, None)

    kvc = medians["kvcpp -c x.cpp"]
    direct = medians["adapter -c x.cpp"]
    print(f"median of {args.runs} runs each")
    print("| command | median ms |")
    print("|---|---|")
    for name, ms in medians.items():
        print(f"| {name} | {ms:.2f} |")
    print(f"\nkvcpp / adapter: {kvc / direct:.2f}x; kvcpp - adapter: {kvc - direct:.2f} ms")
    if started is not None:
        paths = [argv.split(",", 1)[0].strip('"') for argv in started]
        print(f"programs kvcpp started: {len(started)} ({', '.join(paths)})")


if __name__ == "__main__":
    main()
