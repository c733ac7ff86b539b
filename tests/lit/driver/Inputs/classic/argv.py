# Prints the command lines of the classic compiler runs in a stand-in log: one item per line
# without the program, each command followed by a line "----".
import json
import sys

for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry.get("mode") != "classic":
        continue
    print("\n".join(entry["argv"][1:]))
    print("----")
