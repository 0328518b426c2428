#!/usr/bin/env bash
# The shared library's dynamic symbol table holds exactly the six exports
# (plus the linker's own section markers), with C names.
set -euo pipefail
lib=$1
expected="PreZorv SaveBitmap Zorv1 Zorv2 Zorv3 Zorv4"
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' |
  grep -v -x -E '_init|_fini|_edata|_end|__bss_start' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: [$actual]"
  echo "expected: [$expected]"
  exit 1
fi
# Each export is a function (T), not data.
for name in $expected; do
  nm -D --defined-only "$lib" | grep -q -E " T $name\$" || { echo "$name is not a text symbol"; exit 1; }
done
# SONAME carries the major version.
readelf -d "$lib" | grep -q 'Library soname: \[libzorv.so.3\]' || { echo "bad SONAME"; exit 1; }
echo "exports ok: $actual"
