#!/bin/sh
# Fails when the shared library holds writable static data of its own: every
# symbol in .data or .bss (nm types b, d, g, s, v, u, in either case) must be
# one that the compiler's start files or the linker put there. __cpu_model and
# __cpu_features2 are libgcc's processor description behind
# __builtin_cpu_supports, filled once by libgcc's own constructor at load.
set -eu
lib=$1
nm_tool=${NM:-nm}
allowed='^(_DYNAMIC|_GLOBAL_OFFSET_TABLE_|__TMC_END__|__dso_handle|completed\.[0-9]+|__do_global_dtors_aux_fini_array_entry|__frame_dummy_init_array_entry|DW\.ref\.__gxx_personality_v0|DW\.ref\.__gcc_personality_v0|__cpu_model|__cpu_features2|__bss_start|_edata|_end)$'

symbols=$("$nm_tool" "$lib" | awk 'NF == 3 && $2 ~ /^[bBdDgGsSvVu]$/ { print $2, $3 }')
[ -n "$symbols" ] || { echo "no data symbols at all in $lib: is it stripped?" >&2; exit 1; }
own=$(printf '%s\n' "$symbols" | awk '{ print $2 }' | grep -Ev "$allowed" || true)
if [ -n "$own" ]; then
  echo "writable static data in $lib:" >&2
  printf '%s\n' "$own" >&2
  exit 1
fi
echo "$lib: no writable static data of its own ($(printf '%s\n' "$symbols" | wc -l) toolchain symbols)"
