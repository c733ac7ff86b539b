#!/bin/sh
# Links a position-independent program with the GNU linker named first, laid out as gcc's own
# link line: gnu-link.sh LINKER OUTPUT ITEM...; the start and end objects are gcc's.
set -e
ld=$1 out=$2
shift 2
crt() { gcc -print-file-name="$1"; }
gcclib=$(dirname "$(crt crtbeginS.o)")
libc=$(dirname "$(crt Scrt1.o)")
exec "$ld" --build-id --eh-frame-hdr -m elf_x86_64 --hash-style=gnu -dynamic-linker /lib64/ld-linux-x86-64.so.2 \
  -pie -o "$out" "$(crt Scrt1.o)" "$(crt crti.o)" "$(crt crtbeginS.o)" -L"$gcclib" -L"$libc" "$@" \
  -lgcc --push-state --as-needed -lgcc_s --pop-state -lc -lgcc --push-state --as-needed -lgcc_s \
  --pop-state "$(crt crtendS.o)" "$(crt crtn.o)"
