#!/usr/bin/env python3
# Runs the allocation workloads of alc_core_bench.cpp and a few real programs under the C
# library's allocator and under other allocators loaded with LD_PRELOAD (the any-vendor
# variant of ours among them), and prints time ratios to the C library and peak RSS.
# Usage: bench/alc_core_bench.py [--build DIR] [--runs N]   (DIR: a configured, built tree)
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SYSLIB = "/usr/lib/x86_64-linux-gnu"


def run_once(argv, preload, cwd):
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    if preload:
        env["LD_PRELOAD"] = preload
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = status
    if status != 0:
        sys.exit(f"alc_core_bench: {' '.join(argv)} failed under {preload or 'glibc'}")
    # The workloads time themselves; real programs are timed from outside.
    words = out.split()
    seconds = float(words[-1]) if len(words) == 2 and argv[0].endswith("alc-core-bench") else wall
    return seconds, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    build = os.path.abspath(args.build)

    allocators = [("glibc", None)]
    for name, lib in (("jemalloc", "libjemalloc.so.2"), ("mimalloc", "libmimalloc.so.2"),
                      ("tcmalloc", "libtcmalloc_minimal.so.4")):
        path = os.path.join(SYSLIB, lib)
        if os.path.exists(path):
            allocators.append((name, path))
        else:
            print(f"alc_core_bench: {lib} not installed, skipped", file=sys.stderr)
    ours = os.path.join(build, "stage", "lib", "libkorvalloc_anyvendor.so")
    if not os.path.exists(ours):
        sys.exit(f"alc_core_bench: {ours} missing: build the tree first")
    allocators.append(("korvalloc", ours))

    work = tempfile.mkdtemp(prefix="alc-bench-")
    bench = os.path.join(work, "alc-core-bench")
    subprocess.run(["g++", "-std=c++20", "-O2", "-o", bench, os.path.join(HERE, "alc_core_bench.cpp")],
                   check=True)
    workloads = subprocess.run([bench], check=True, capture_output=True, text=True).stdout.split()

    # Inputs of the real programs.
    lines = os.path.join(work, "lines.txt")
    with open(lines, "w") as f:
        for i in range(400000):
            f.write(f"{(i * 7919) % 1000003} entry {i} {'x' * (i % 40)}\n")
    perl_script = os.path.join(HERE, "..", "tests", "lit", "allocator", "Inputs", "churn.pl")
    source = os.path.join(work, "unit.cpp")
    with open(source, "w") as f:
        f.write("#include <map>\n#include <string>\n#include <vector>\n#include <algorithm>\n#include <regex>\n")
        f.write("int f(std::vector<std::string> v) { std::sort(v.begin(), v.end());\n"
                "  std::map<std::string, int> m; for (auto &s : v) m[s]++;\n"
                "  std::regex r(\"a+b\"); return (int)m.size() + std::regex_search(v[0], r); }\n")

    jobs = [(w, [bench, w]) for w in workloads]
    jobs += [("sort", ["sort", "--parallel=1", "-k1,1n", "-o", os.devnull, lines]),
             ("perl", ["perl", perl_script]),
             ("g++ -S", ["g++", "-std=c++17", "-O2", "-S", "-o", os.devnull, source])]

    results = {}
    for label, argv in jobs:
        for name, lib in allocators:
            best, rss = None, 0.0
            for _ in range(args.runs):
                seconds, peak = run_once(argv, lib, work)
                best = seconds if best is None else min(best, seconds)
                rss = max(rss, peak)
            results[(label, name)] = (best, rss)
            print(f"  {label:18} {name:10} {best:8.3f} s {rss:8.1f} MiB", file=sys.stderr)

    names = [n for n, _ in allocators]
    print("time relative to glibc (lower is faster); peak RSS in MiB; glibc column in seconds")
    print("| workload | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for label, _ in jobs:
        base = results[(label, "glibc")][0]
        cells = []
        for n in names:
            t, rss = results[(label, n)]
            cells.append(f"{t:.3f} s, {rss:.0f}" if n == "glibc" else f"{t / base:.2f}, {rss:.0f}")
        print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
