#!/usr/bin/env python3
# The own pipeline compiling 40 small C sources: `kvc -i_kvc-fallback -c` one after the other and
# with "-multiple-processes=4", against `clang-14 -c` of the same files; both also at the other's
# optimisation level (kvc's default is -O2, clang-14's -O0). The commands run in turn, run by run,
# on a shared machine; the medians and their ratios.
# Usage: bench/compile_bench.py [--build DIR] [--runs N] [--sources N]   (DIR: a built tree)
import argparse
import collections
import os
import statistics
import subprocess
import sys
import tempfile
import time

from bench_runs import timed_run

HERE = os.path.dirname(os.path.abspath(__file__))


def one_run(argv, cwd, env):
    return timed_run(argv, cwd, env, "compile_bench")


def write_sources(tree, count):
    names = []
    for i in range(count):
        name = f"s{i:02d}.c"
        with open(os.path.join(tree, name), "w") as f:
            f.write("#include <stdio.h>\n#include <string.h>\n")
            f.write(f"static int table{i}[64];\n")
            f.write(f"int work{i}(const char *s) {{\n  int n = (int)strlen(s);\n")
            f.write(f"  for (int k = 0; k < 64; ++k) table{i}[k] = k * n + {i};\n")
            f.write(f"  return table{i}[n & 63];\n}}\n")
            f.write(f"void show{i}(void) {{ printf(\"%d\\n\", work{i}(\"bench\")); }}\n")
        names.append(name)
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sources", type=int, default=40)
    args = ap.parse_args()
    kvc = os.path.join(os.path.abspath(args.build), "stage", "bin", "kvc")
    if not os.path.exists(kvc):
        sys.exit(f"compile_bench: {kvc} is not built")
    env = {k: v for k, v in os.environ.items() if k != "LIBRARY_PATH"}

    with tempfile.TemporaryDirectory() as tree:
        sources = write_sources(tree, args.sources)
        commands = {
            "kvc -i_kvc-fallback -c": [kvc, "-i_kvc-fallback", "-c", *sources],
            "kvc -i_kvc-fallback -multiple-processes=4 -c": [kvc, "-i_kvc-fallback",
                                                              "-multiple-processes=4", "-c",
                                                              *sources],
            "kvc -i_kvc-fallback -O0 -c": [kvc, "-i_kvc-fallback", "-O0", "-c", *sources],
            "clang-14 -c": ["clang-14", "-c", *sources],
            # kvc optimises at -O2 unless told otherwise; clang-14 at -O0.
            "clang-14 -O2 -c": ["clang-14", "-O2", "-c", *sources],
        }
        for argv in commands.values():  # warm the caches
            one_run(argv, tree, env)
        times = collections.defaultdict(list)
        for _ in range(args.runs):
            for name, argv in commands.items():
                times[name].append(one_run(argv, tree, env))

    medians = {name: statistics.median(t) for name, t in times.items()}
    sequential = medians["kvc -i_kvc-fallback -c"]
    parallel = medians["kvc -i_kvc-fallback -multiple-processes=4 -c"]
    clang = medians["clang-14 -c"]
    clang_o2 = medians["clang-14 -O2 -c"]
    print(f"{args.sources} sources, median of {args.runs} runs each, the commands in turn, "
          f"{os.cpu_count()} processors")
    print("| command | median s |")
    print("|---|---|")
    for name, value in medians.items():
        print(f"| {name} | {value:.3f} |")
    print(f"\nsequential kvc / clang-14: {sequential / clang:.2f}x (target at most 1.25x)")
    print(f"sequential kvc / clang-14 -O2 (the same optimisation): {sequential / clang_o2:.2f}x")
    print(f"sequential kvc -O0 / clang-14 (the same optimisation): "
          f"{medians['kvc -i_kvc-fallback -O0 -c'] / clang:.2f}x")
    print(f"sequential / four jobs: {sequential / parallel:.2f}x (target at least 2.5x)")


if __name__ == "__main__":
    main()
