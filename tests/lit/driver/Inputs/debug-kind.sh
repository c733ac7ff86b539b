#!/bin/sh
# How much debug information an object holds: "none" (no .debug_info section), "lines" (compile
# units without variables: line tables only) or "full" (variables described too).
set -e
if ! readelf -S --wide "$1" | grep -q '\.debug_info'; then
  echo none
elif llvm-dwarfdump --debug-info "$1" | grep -q DW_TAG_variable; then
  echo full
else
  echo lines
fi
