#!/usr/bin/env bash
# Usage: check-baseline-isa.sh BINARY OBJECT_DIR...
# Fails when code built for the x86-64 baseline holds a VEX or EVEX
# instruction (AVX and wider): no object outside the AVX kernel files
# (*avx2*.o, *avx512*.o) may hold one, and no function of BINARY that holds
# one may also be defined by a baseline object, for the linker may have kept
# the AVX copy of an inline function or template that baseline code calls.
# (qemu-user 7.2 runs AVX2 whatever CPU model it is given: only this check
# catches such a leak.)
set -euo pipefail
binary=$1
shift
objdump=${OBJDUMP:-objdump}
nm_tool=${NM:-nm}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Functions holding an instruction whose mnemonic starts with v (every VEX
# and EVEX form: vmovups, vpxor, vzeroupper, ...), by mangled name.
vex_functions() {
  "$objdump" -d --no-show-raw-insn "$1" | awk '
    /^[0-9a-f]+ <.*>:$/ { name = $2; sub(/^</, "", name); sub(/>:$/, "", name); next }
    NF >= 2 && $1 ~ /:$/ && $2 ~ /^v/ && name != "" { print name; name = "" }'
}

find "$@" -name '*.o' | sort >"$tmp/objects"
grep -E 'avx(2|512)[^/]*\.o$' "$tmp/objects" >"$tmp/avx" || true
grep -vE 'avx(2|512)[^/]*\.o$' "$tmp/objects" >"$tmp/base" || true
[ -s "$tmp/avx" ] && [ -s "$tmp/base" ] || { echo "no objects under $*" >&2; exit 1; }

status=0
while read -r o; do
  if vex_functions "$o" | grep -q .; then
    echo "AVX instructions in a baseline object: $o:" >&2
    vex_functions "$o" | sed 's/^/  /' >&2
    status=1
  fi
done <"$tmp/base"

# Global and weak functions (the ones the linker picks one copy of).
defined() { xargs "$nm_tool" --defined-only 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TWw]$/ { print $3 }' | sort -u; }
defined <"$tmp/base" >"$tmp/base.names"
defined <"$tmp/avx" >"$tmp/avx.names"
# An AVX copy of a function that baseline code also defines, in an object or
# in the binary.
{
  while read -r o; do vex_functions "$o"; done <"$tmp/avx"
  vex_functions "$binary"
} | sort -u >"$tmp/vex.names"
comm -12 "$tmp/vex.names" "$tmp/base.names" >"$tmp/shared"
if [ -s "$tmp/shared" ]; then
  echo "$binary: functions built with AVX instructions that baseline objects also define:" >&2
  sed 's/^/  /' "$tmp/shared" >&2
  status=1
fi
ours=$(comm -12 "$tmp/vex.names" "$tmp/avx.names" | wc -l)
[ "$status" -eq 0 ] && echo "$binary: AVX instructions only in the $ours functions of the AVX kernel files"
exit "$status"
