#!/usr/bin/env bash
# Usage: same-run.sh LIBRARY COMMAND-LINE
# Runs the command line with bash once as it is and once with LIBRARY preloaded into bash and
# everything it starts, and fails unless output, error output and exit status are the same.
set -u
lib=$1
cmd=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bash -c "$cmd" >"$dir/out.ref" 2>"$dir/err.ref"
echo "status $?" >>"$dir/out.ref"
LD_PRELOAD=$lib bash -c "$cmd" >"$dir/out.lib" 2>"$dir/err.lib"
echo "status $?" >>"$dir/out.lib"
if cmp -s "$dir/out.ref" "$dir/out.lib" && cmp -s "$dir/err.ref" "$dir/err.lib"; then
  echo "same: $cmd"
  exit 0
fi
echo "differs under $lib: $cmd"
diff "$dir/out.ref" "$dir/out.lib" | head -20
diff "$dir/err.ref" "$dir/err.lib" | head -20
exit 1
