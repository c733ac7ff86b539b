# Prints the runs of the device tools in a stand-in log, one line each: the tool's name and its
# items with the directory part of every path shortened to "<dir>/". "clang" runs are left out.
import json
import re
import sys

for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["tool"] == "clang":
        continue
    items = [re.sub(r"^(-[\w-]+=|@)?/\S*/", r"\1<dir>/", a) for a in entry["argv"][1:]]
    print(" ".join([entry["tool"]] + items))
