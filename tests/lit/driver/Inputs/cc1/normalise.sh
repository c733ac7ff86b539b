#!/bin/sh
# Reads a printed front-end command and replaces what differs between machines and runs: the
# staged tree, the working directory, the host gcc's version and the linker's version.
stage=$1
gcc_version=$(gcc -dumpversion)
ld_version=$(ld --version | head -n 1 | grep -o '[0-9][0-9.]*$')
sed -e "s|$stage|STAGE|g" -e "s|$PWD|CWD|g" \
    -e "s|/$gcc_version\$|/GCCVER|" -e "s|/$gcc_version/|/GCCVER/|" \
    -e "s|^$ld_version\$|LDVER|"
