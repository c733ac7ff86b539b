#!/usr/bin/env python3
# Writes a hostile platform file to standard output: hostile.py KIND N
#   parens, references, environment, functions, conditionals: the definition "platform" nested
#   N levels deep in that construct;
#   chain: N definitions d0 .. d<N-1>, each naming the next, the last "qnx", and "platform"
#   naming d0.
import sys

kind, n = sys.argv[1], int(sys.argv[2])
nests = {
    "parens": ("%{" + "(" * n, "fsycl", ")" * n + " ? x ; y}"),
    "references": ("%(" * n, "leaf", ")" * n),
    "environment": ("%$(" * n, "HOME", ")" * n),
    "functions": ("%:envvar(" * n, "HOME", ")" * n),
    "conditionals": ("%{!fsycl ? " * n, "x", "}" * n),
}
if kind == "chain":
    print("*platform: %(d0)")
    for i in range(n - 1):
        print(f"*d{i}: %(d{i + 1})")
    print(f"*d{n - 1}: qnx")
else:
    print("*leaf: leaf")
    print("*platform: " + "".join(nests[kind]))
