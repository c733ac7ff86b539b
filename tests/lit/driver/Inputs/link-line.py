#!/usr/bin/env python3
# Views of the link command in a "-###" listing (gcc's collect2 line, or the driver's linker or
# GNU driver line: the last line whose first word names one of them), for the link tests.
#   link-line.py tool LISTING          the base name of the command's program
#   link-line.py commands LISTING      the base name of every command's program, one a line
#   link-line.py words LISTING         the words, one a line; absolute paths of files as real paths
#   link-line.py after WORD LISTING    the words after WORD on one line, objects by base name
#   link-line.py count WORD LISTING    how often WORD stands in the command
#   link-line.py switches LISTING      each linker-only switch, "wrapped" after -Xlinker, else "bare"
#   link-line.py compare GCC KVC       start and end objects, loader and emulation equal, and every
#                                      library directory of GCC among KVC's; differences, status 1
import os
import re
import shlex
import sys

LINK_PROGRAM = re.compile(r"^(collect2|ld(\.bfd|\.gold)?|([\w-]+-)?(gcc|g\+\+)(-\d+)?)$")
LINKER_ONLY = ("-Bstatic", "-Bdynamic", "--start-group", "--end-group", "--as-needed",
               "--no-as-needed", "--whole-archive", "--no-whole-archive", "--dynamic-list=",
               "--export-dynamic", "-rpath-link=", "--sort-section", "--script=")


def commands(path):
    found = []
    with open(path, errors="replace") as f:
        for line in f:
            # A command starts with its program's path, quoted or not.
            if not line.lstrip().startswith(('"', '/')):
                continue
            try:
                words = shlex.split(line)
            except ValueError:
                continue
            if words:
                found.append(words)
    return found


def link_words(path):
    links = [w for w in commands(path) if LINK_PROGRAM.match(os.path.basename(w[0]))]
    if not links:
        sys.exit(f"link-line: no link command in {path}")
    return links[-1]


def real(word):
    return os.path.realpath(word) if os.path.isabs(word) and os.path.exists(word) else word


def start_end_objects(words):
    return [os.path.realpath(w) for w in words
            if w.endswith(".o") and re.match(r"^[SgP]?crt", os.path.basename(w))]


def options_with_value(words, name):
    return [f"{name} {words[i + 1]}" for i, w in enumerate(words[:-1]) if w == name]


def library_dirs(words):
    dirs = []
    for i, w in enumerate(words):
        if w == "-L" and i + 1 < len(words):
            dirs.append(words[i + 1])
        elif w.startswith("-L") and len(w) > 2:
            dirs.append(w[2:])
    return [os.path.realpath(d) for d in dirs]


def compare(gcc, kvc):
    failed = False
    for what, view in (("start and end objects", start_end_objects),
                       ("loader", lambda w: options_with_value(w, "-dynamic-linker")),
                       ("emulation", lambda w: options_with_value(w, "-m"))):
        if view(gcc) != view(kvc):
            print(f"{what} differ:\n  gcc: {view(gcc)}\n  kvc: {view(kvc)}")
            failed = True
        else:
            print(f"same {what}: {len(view(gcc))}")
    kvc_dirs = set(library_dirs(kvc))
    missing = [d for d in library_dirs(gcc) if d not in kvc_dirs]
    for d in missing:
        print(f"library directory of gcc missing: {d}")
    if not missing:
        print(f"gcc's library directories present: {len(library_dirs(gcc))}")
    return 1 if failed or missing else 0


def main():
    mode, rest = sys.argv[1], sys.argv[2:]
    if mode == "tool":
        print(os.path.basename(link_words(rest[0])[0]))
    elif mode == "commands":
        for words in commands(rest[0]):
            print(os.path.basename(words[0]))
    elif mode == "words":
        print("\n".join(real(w) for w in link_words(rest[0])))
    elif mode == "after":
        words = link_words(rest[1])
        tail = words[words.index(rest[0]) + 1:]
        print(" ".join(os.path.basename(w) if w.endswith(".o") else w for w in tail))
    elif mode == "count":
        print(link_words(rest[1]).count(rest[0]))
    elif mode == "switches":
        words = link_words(rest[0])
        for i, w in enumerate(words):
            if any(w == s or (s.endswith("=") and w.startswith(s)) for s in LINKER_ONLY):
                print(("wrapped " if i and words[i - 1] == "-Xlinker" else "bare ") + w)
    elif mode == "compare":
        return compare(link_words(rest[0]), link_words(rest[1]))
    else:
        sys.exit(f"link-line: unknown view {mode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
