# Prints the runs of the device tools in a stand-in log, one line each: the tool's name and its
# items with the directory part of every path shortened to "<dir>/". "clang" runs are left out.
# With --listing the commands come from a "-###" listing instead: those of the installation's
# tools in bin/compiler, the ones that log their runs, so that a listing and a run compare.
import json
import os
import re
import shlex
import sys


def runs_of_log(path):
    for line in open(path):
        entry = json.loads(line)
        yield entry["tool"], entry["argv"][1:]


def runs_of_listing(path):
    for line in open(path):
        if not line.startswith('"'):
            continue
        argv = shlex.split(line)
        if "/bin/compiler/" in argv[0]:
            yield os.path.basename(argv[0]), argv[1:]


args = sys.argv[1:]
runs = runs_of_listing(args[1]) if args[0] == "--listing" else runs_of_log(args[0])
for tool, argv in runs:
    if tool == "clang":
        continue
    items = [re.sub(r"^(-[\w-]+=|@)?/\S*/", r"\1<dir>/", a) for a in argv]
    print(" ".join([tool] + items))
