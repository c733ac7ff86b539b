#!/usr/bin/env python3
# Runs the allocation workloads of alc_core_bench.cpp and a few real programs under the C
# library's allocator and under other allocators loaded with LD_PRELOAD (the any-vendor variant
# of ours among them), and prints ratios of processor time to the C library's and peak RSS. The
# allocators take turns run by run; each round gives every allocator one ratio against the C
# library's run of the same round, and the table shows the median ratio with the lowest and the
# highest, so that a noisy machine shows as spread instead of skewing one allocator.
# Usage: bench/alc_core_bench.py [--build DIR] [--runs N] [--product] [--only NAME,...]
#   DIR: a configured, built tree. --product measures the production library instead of the
#   others, against the C library alone: on a processor of another maker, its pass-through.
#   --only runs the named workloads and programs alone (e.g. malloc-free-loop,small-lifo).
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SYSLIB = "/usr/lib/x86_64-linux-gnu"


def run_once(argv, preload, cwd):
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    if preload:
        env["LD_PRELOAD"] = preload
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    if status != 0:
        sys.exit(f"alc_core_bench: {' '.join(argv)} failed under {preload or 'glibc'}")
    # Processor time, user and system: the workloads time their own work, real programs are
    # timed whole (with the programs they start and wait for).
    words = out.split()
    if len(words) == 2 and argv[0].endswith("alc-core-bench"):
        seconds = float(words[-1])
    else:
        seconds = usage.ru_utime + usage.ru_stime
    return seconds, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--product", action="store_true")
    ap.add_argument("--only", help="comma-separated workloads and programs to run, all by default")
    args = ap.parse_args()
    build = os.path.abspath(args.build)

    allocators = [("glibc", None)]
    if not args.product:
        for name, lib in (("jemalloc", "libjemalloc.so.2"), ("mimalloc", "libmimalloc.so.2"),
                          ("tcmalloc", "libtcmalloc_minimal.so.4")):
            path = os.path.join(SYSLIB, lib)
            if os.path.exists(path):
                allocators.append((name, path))
            else:
                print(f"alc_core_bench: {lib} not installed, skipped", file=sys.stderr)
    lib = "libkorvalloc.so" if args.product else "libkorvalloc_anyvendor.so"
    ours = os.path.join(build, "stage", "lib", lib)
    if not os.path.exists(ours):
        sys.exit(f"alc_core_bench: {ours} missing: build the tree first")
    allocators.append(("korvalloc" if args.product else "korvalloc-any", ours))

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
    if args.only:
        wanted = args.only.split(",")
        unknown = [w for w in wanted if w not in [label for label, _ in jobs]]
        if unknown:
            sys.exit(f"alc_core_bench: unknown workload {', '.join(unknown)}")
        jobs = [job for job in jobs if job[0] in wanted]

    results = {}
    for label, argv in jobs:
        run_once(argv, None, work)  # warm-up: caches, page cache
        times = {name: [] for name, _ in allocators}
        rss = {name: 0.0 for name, _ in allocators}
        for _ in range(args.runs):
            for name, lib in allocators:
                seconds, peak = run_once(argv, lib, work)
                times[name].append(seconds)
                rss[name] = max(rss[name], peak)
        for name, _ in allocators:
            ratios = [t / g for t, g in zip(times[name], times["glibc"])]
            results[(label, name)] = (statistics.median(times[name]), ratios, rss[name])
            print(f"  {label:18} {name:13} {statistics.median(times[name]):8.3f} s "
                  f"{statistics.median(ratios):6.3f} {rss[name]:8.1f} MiB", file=sys.stderr)

    names = [n for n, _ in allocators]
    print(f"processor time relative to glibc (lower is faster): median of {args.runs} ratios, each of "
          "one run against the glibc run next to it, (lowest-highest); peak RSS in MiB; glibc column: "
          "median seconds")
    print("| workload | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for label, _ in jobs:
        cells = []
        for n in names:
            t, ratios, peak = results[(label, n)]
            if n == "glibc":
                cells.append(f"{t:.3f} s, {peak:.0f}")
            else:
                cells.append(f"{statistics.median(ratios):.3f} ({min(ratios):.2f}-{max(ratios):.2f}), {peak:.0f}")
        print(f"| {label} | " + " | ".join(cells) + " |")
    if not args.product:
        print("large-calloc: each free purges the block's pages (one madvise) and the next calloc of "
              "it faults in the pages it touches, where the C library clears ~0.85 MB or maps anew: "
              "see bench/README.md")


if __name__ == "__main__":
    main()
