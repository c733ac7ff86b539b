#!/usr/bin/env python3
# What the driver prints, builds and starts on a fixed set of runs (compiles, links, information
# requests, "-v", offload, the classic family, a Windows target, the standalone cache), recorded
# so that a change meant to move only the cost of a run (where and whether the host probes start)
# can be checked against a record made before it: every run's standard output, standard error
# and exit status, the files it wrote, byte for byte, and the programs it started. Temporary
# names (the private folder, the random part of each file name) and the scratch and stage paths
# are masked; nothing else is.
# Usage: bench/startup_listings.py record [--build DIR] OUT   (DIR: a configured, built tree)
#        bench/startup_listings.py compare OLD NEW             (exit status 1 on a difference)
import argparse
import difflib
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

from bench_runs import programs_started_traced

HERE = os.path.dirname(os.path.abspath(__file__))

C_SOURCE = '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n'
CXX_SOURCE = '#include <iostream>\nint main() { std::cout << "hello from C++\\n"; }\n'

# (name, driver, arguments); the runs take turns in one scratch folder, in this order, and a
# later run may read what an earlier one wrote (hello.o).
RUNS = [
    ("compile-dry", "kvc", ["-i_kvc-fallback", "-###", "-c", "hello.c"]),
    ("compile", "kvc", ["-i_kvc-fallback", "-c", "hello.c", "-o", "hello.o"]),
    ("compile-v", "kvc", ["-i_kvc-fallback", "-v", "-c", "hello.c", "-o", "hello-v.o"]),
    ("compile-O0-g", "kvc", ["-i_kvc-fallback", "-O0", "-g", "-c", "hello.c", "-o", "hello-g.o"]),
    ("compile-m32-dry", "kvc", ["-i_kvc-fallback", "-m32", "-###", "-c", "hello.c"]),
    ("compile-cxx", "kvcpp", ["-i_kvc-fallback", "-c", "hello.cpp", "-o", "hellopp.o"]),
    ("link-dry", "kvc", ["-i_kvc-fallback", "-###", "hello.o", "-o", "hello"]),
    ("link", "kvc", ["-i_kvc-fallback", "hello.o", "-o", "hello"]),
    ("link-v", "kvc", ["-i_kvc-fallback", "-v", "hello.o", "-o", "hello-v"]),
    ("link-static-dry", "kvc", ["-i_kvc-fallback", "-static", "-###", "hello.o", "-o", "hello-s"]),
    ("link-shared-dry", "kvc", ["-i_kvc-fallback", "-shared", "-###", "hello.o", "-o", "libh.so"]),
    ("link-pie-dry", "kvc", ["-i_kvc-fallback", "-pie", "-###", "hello.o", "-o", "hello-pie"]),
    ("compile-link", "kvc", ["-i_kvc-fallback", "hello.c", "-o", "hello-cl"]),
    ("link-cxx", "kvcpp", ["-i_kvc-fallback", "hellopp.o", "-o", "hellopp"]),
    ("link-cxx-dry", "kvcpp", ["-i_kvc-fallback", "-###", "hellopp.o", "-o", "hellopp"]),
    ("dumpversion", "kvc", ["-i_kvc-fallback", "-dumpversion"]),
    ("version", "kvc", ["-i_kvc-fallback", "--version"]),
    ("dumpversion-cxx", "kvcpp", ["-i_kvc-fallback", "-dumpversion"]),
    ("dumpmachine", "kvc", ["-i_kvc-fallback", "-dumpmachine"]),
    ("print-search-dirs", "kvc", ["-i_kvc-fallback", "-print-search-dirs"]),
    ("print-file-name-libc", "kvc", ["-i_kvc-fallback", "-print-file-name=libc.so"]),
    ("print-file-name-crtbegin", "kvc", ["-i_kvc-fallback", "-print-file-name=crtbegin.o"]),
    ("print-libgcc-file-name", "kvc", ["-i_kvc-fallback", "-print-libgcc-file-name"]),
    ("print-prog-name", "kvc", ["-i_kvc-fallback", "-print-prog-name=ld"]),
    ("print-multi-lib", "kvc", ["-i_kvc-fallback", "-print-multi-lib"]),
    ("v", "kvc", ["-i_kvc-fallback", "-v"]),
    ("v-cxx", "kvcpp", ["-i_kvc-fallback", "-v"]),
    ("dumpversion-v", "kvc", ["-i_kvc-fallback", "-v", "-dumpversion"]),
    ("openmp-offload-dry", "kvc", ["-i_kvc-fallback", "-fiopenmp", "-fopenmp-targets=spir64",
                                   "-###", "hello.c", "-o", "off"]),
    ("openmp-offload-compile", "kvc", ["-i_kvc-fallback", "-fiopenmp",
                                       "-fopenmp-targets=spir64", "-c", "hello.c", "-o", "off.o"]),
    ("openmp-offload-link", "kvc", ["-i_kvc-fallback", "-fiopenmp", "-fopenmp-targets=spir64",
                                    "off.o", "-o", "off"]),
    ("sycl-dry", "kvcpp", ["-i_kvc-fallback", "-fsycl", "-###", "hello.cpp"]),
    ("sycl-compile", "kvcpp", ["-i_kvc-fallback", "-fsycl", "-c", "hello.cpp", "-o", "sycl.o"]),
    ("classic-dry", "kvc", ["-i_cmplr=il0", "-###", "-c", "hello.c"]),
    ("classic-compile", "kvc", ["-i_cmplr=il0", "-c", "hello.c", "-o", "classic.o"]),
    ("classic-link", "kvc", ["-i_cmplr=il0", "classic.o", "-o", "classic"]),
    ("windows-compile-dry", "kvc", ["-i_kvc-fallback", "-i_os_win32", "-###", "-c", "hello.c"]),
    ("windows-link-dry", "kvc", ["-i_kvc-fallback", "-i_os_win32", "-###", "hello.c"]),
    # The standalone cache beside a copy of the driver: written, then read by a compile and a
    # link of that copy.
    ("standalone-write", "copy/kvc", ["-i_kvc-fallback", "-standalone"]),
    ("standalone-compile-dry", "copy/kvc", ["-i_kvc-fallback", "-###", "-c", "hello.c"]),
    ("standalone-compile", "copy/kvc", ["-i_kvc-fallback", "-c", "hello.c", "-o", "alone.o"]),
    ("standalone-link-dry", "copy/kvc", ["-i_kvc-fallback", "-###", "hello.o", "-o", "alone"]),
    ("standalone-dumpversion", "copy/kvc", ["-i_kvc-fallback", "-dumpversion"]),
]


# The stems of the host probes' output files and of the dummy source they are given: these
# names keep their stem when masked, so that a run that starts fewer probes differs from the
# record only in the removal lines of their files (`-###` traces every removal).
PROBE_STEMS = ["gnuheaderdirs", "gccincludes", "librarydirs", "clangdashv", "searchdirs",
               "gccdashv", "ldashv", "libgcc", "dashv", "dummy", "ldd"]
PROBE_NAME = re.compile(r"^(kvc(?:pp|_cl|_cc)?)(" + "|".join(PROBE_STEMS) +
                        r")[A-Za-z0-9]{6}((?:[^A-Za-z0-9].*)?)$")
PROBE_REMOVAL = re.compile(r"^rm <TMP>/kvc(?:pp|_cl|_cc)?(?:" + "|".join(PROBE_STEMS) + r")#")


def masker(paths):
    """A function that masks the given paths (longest first) and the random parts of temporary
    names: the driver's private folder; each name in it by its order of first appearance in the
    text (a probe's file by its stem and its order among those of that stem), also where a tool
    quotes the name without its folder; gcc's and clang's own temporaries, also in the private
    folder that the Clang-based driver's stand-in gives clang; the driver's ten-digit random
    stems."""
    named = sorted(paths.items(), key=lambda kv: -len(kv[1]))
    raw_temp_base = tempfile.gettempdir().rstrip("/") or "/tmp"
    temp_base = re.escape(raw_temp_base)
    private = re.compile(temp_base + r"/[A-Za-z_+]*\d{10}[A-Za-z0-9]{6}")
    in_private = re.compile(r"<TMP>/([^\s\"'/]+)")
    gcc_temp = re.compile(temp_base + r"/cc[A-Za-z0-9]{6}\.")
    clang_dir = re.compile(temp_base + r"/kvc-clang-[A-Za-z0-9]{6}(?=/)")
    clang_temp = re.compile("(" + temp_base + r"(?:/kvc-clang-XXXXXX)?/[\w+.]*)-[0-9a-f]{6}\.")
    stem = re.compile(r"(?<!\d)\d{10}(?!\d)")

    def mask(text):
        for tag, path in named:
            text = text.replace(path, tag)
        text = private.sub("<TMP>", text)
        order = {}
        per_stem = {}
        for name in in_private.findall(text):
            if name in order:
                continue
            probe = PROBE_NAME.match(name)
            if probe:
                prefix, probe_stem, tail = probe.groups()
                per_stem[probe_stem] = per_stem.get(probe_stem, 0) + 1
                order[name] = f"{prefix}{probe_stem}#{per_stem[probe_stem]}{tail}"
            else:
                order[name] = f"#{sum(1 for v in order.values() if v.startswith('#')) + 1}"
        text = in_private.sub(lambda m: "<TMP>/" + order[m.group(1)], text)
        for name in sorted(order, key=len, reverse=True):
            text = re.sub(r"(?<![\w.-])" + re.escape(name) + r"(?![\w.-])", order[name], text)
        text = gcc_temp.sub(lambda m: m.group(0)[:-7] + "XXXXXX.", text)
        text = clang_dir.sub(lambda m: raw_temp_base + "/kvc-clang-XXXXXX", text)
        text = clang_temp.sub(r"\1-XXXXXX.", text)
        return stem.sub("<RANDOM>", text)

    return mask


def record(build, out):
    stage = os.path.join(os.path.abspath(build), "stage")
    if not os.path.exists(os.path.join(stage, "bin", "kvc-cc")):
        sys.exit(f"startup_listings: {stage}/bin/kvc-cc is not built")
    if os.path.exists(out):
        sys.exit(f"startup_listings: {out} exists")
    env = {k: v for k, v in os.environ.items() if k != "LIBRARY_PATH"}
    os.makedirs(os.path.join(out, "runs"))
    # A fixed scratch folder: the objects hold the compile's folder in their debug information.
    scratch = os.path.join(tempfile.gettempdir(), "kvc-startup-listings")
    shutil.rmtree(scratch, ignore_errors=True)
    try:
        work = os.path.join(scratch, "work")
        os.makedirs(work)
        # The copy of the staged tree whose bin folder receives the standalone cache: its own
        # driver, the rest linked.
        copy = os.path.join(scratch, "copy")
        os.makedirs(os.path.join(copy, "bin"))
        for entry in os.listdir(stage):
            if entry != "bin":
                os.symlink(os.path.join(stage, entry), os.path.join(copy, entry))
        for entry in os.listdir(os.path.join(stage, "bin")):
            if entry not in ("kvc-cc", "kvc", "kvcpp", "kvc-cl"):
                os.symlink(os.path.join(stage, "bin", entry), os.path.join(copy, "bin", entry))
        shutil.copy2(os.path.join(stage, "bin", "kvc-cc"), os.path.join(copy, "bin", "kvc-cc"))
        for name in ("kvc", "kvcpp", "kvc-cl"):
            os.symlink("kvc-cc", os.path.join(copy, "bin", name))
        with open(os.path.join(work, "hello.c"), "w") as f:
            f.write(C_SOURCE)
        with open(os.path.join(work, "hello.cpp"), "w") as f:
            f.write(CXX_SOURCE)
        mask = masker({"<WORK>": work, "<COPY>": copy, "<STAGE>": stage})
        for name, driver, args in RUNS:
            root = copy if driver.startswith("copy/") else stage
            program = os.path.join(root, "bin", driver.removeprefix("copy/"))
            before = set(os.listdir(work))
            result, started = programs_started_traced([program, *args], work, env)
            folder = os.path.join(out, "runs", name)
            os.makedirs(folder)
            with open(os.path.join(folder, "command"), "w") as f:
                f.write(mask(" ".join([program, *args])) + "\n")
            with open(os.path.join(folder, "stdout"), "w") as f:
                f.write(mask(result.stdout))
            with open(os.path.join(folder, "stderr"), "w") as f:
                f.write(mask(result.stderr))
            with open(os.path.join(folder, "status"), "w") as f:
                f.write(f"{result.returncode}\n")
            if started is not None:
                with open(os.path.join(folder, "programs"), "w") as f:
                    f.writelines(mask(argv) + "\n" for argv in started)
            for made in sorted(set(os.listdir(work)) - before):
                os.makedirs(os.path.join(folder, "files"), exist_ok=True)
                shutil.copy2(os.path.join(work, made), os.path.join(folder, "files", made))
            print(f"{name}: status {result.returncode}, "
                  f"{'?' if started is None else len(started)} programs")
        standalone = os.path.join(copy, "bin", ".kvc_env.cfg")
        if os.path.exists(standalone):
            with open(standalone) as f:
                text = mask(f.read())
            with open(os.path.join(out, "runs", "standalone-write", "kvc_env.cfg"), "w") as f:
                f.write(text)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def split_removals(path):
    """The lines of a recorded output without the removal lines of probe files, and those."""
    with open(path) as f:
        lines = f.read().splitlines(keepends=True)
    kept = [line for line in lines if not PROBE_REMOVAL.match(line)]
    removed = [line for line in lines if PROBE_REMOVAL.match(line)]
    return kept, removed


def compare(old, new):
    """Every recorded file must be equal byte for byte, except the program lists, which are
    shown as counts, and in the outputs the removal lines of probe files, which are shown
    apart: a probe that no longer runs leaves no file to remove."""
    differences = 0
    old_runs = os.path.join(old, "runs")
    new_runs = os.path.join(new, "runs")
    for name in sorted(set(os.listdir(old_runs)) | set(os.listdir(new_runs))):
        a = os.path.join(old_runs, name)
        b = os.path.join(new_runs, name)
        if not (os.path.isdir(a) and os.path.isdir(b)):
            print(f"{name}: recorded only in {'the old' if os.path.isdir(a) else 'the new'} set")
            differences += 1
            continue
        files = set()
        for top in (a, b):
            for root, _, names in os.walk(top):
                files |= {os.path.relpath(os.path.join(root, n), top) for n in names}
        notes = []
        for rel in sorted(files - {"programs"}):
            fa, fb = os.path.join(a, rel), os.path.join(b, rel)
            if not (os.path.exists(fa) and os.path.exists(fb)):
                print(f"{name}/{rel}: recorded only in one set")
                differences += 1
            elif rel in ("stdout", "stderr"):
                (kept_a, removed_a), (kept_b, removed_b) = split_removals(fa), split_removals(fb)
                if kept_a != kept_b:
                    print(f"{name}/{rel}: differs")
                    sys.stdout.writelines(difflib.unified_diff(kept_a, kept_b, fa, fb, n=1))
                    differences += 1
                if removed_a != removed_b:
                    gone = [line.split()[-1] for line in removed_a if line not in removed_b]
                    new_lines = [line.split()[-1] for line in removed_b if line not in removed_a]
                    if gone or new_lines:
                        notes.append(f"probe files removed: -{' -'.join(gone) or ' none'}"
                                     f" +{' +'.join(new_lines) or ' none'}")
                    else:
                        notes.append("probe files removed in another order")
            elif not filecmp.cmp(fa, fb, shallow=False):
                print(f"{name}/{rel}: differs")
                differences += 1
        count = {}
        for side, top in (("old", a), ("new", b)):
            path = os.path.join(top, "programs")
            count[side] = sum(1 for _ in open(path)) if os.path.exists(path) else "?"
        print(f"{name}: programs started {count['old']} -> {count['new']}"
              + "".join(f"; {note}" for note in notes))
    print(f"{differences} difference(s) besides the programs started and their files")
    return 1 if differences else 0


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="what", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    rec.add_argument("out")
    cmp_ = sub.add_parser("compare")
    cmp_.add_argument("old")
    cmp_.add_argument("new")
    args = ap.parse_args()
    if args.what == "record":
        record(args.build, os.path.abspath(args.out))
        return 0
    return compare(args.old, args.new)


if __name__ == "__main__":
    sys.exit(main())
