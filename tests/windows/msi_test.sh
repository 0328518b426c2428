#!/bin/sh
# The MSI under Wine, as an administrator would use it: a silent per-machine
# install into Program Files\Zorv with bin\ on the system PATH, zorv.exe demo
# from the installed folder, a silent removal, and then nothing left (no
# file, no folder, no PATH entry).
#   msi_test.sh MSI BUILD_DIR   (BUILD_DIR: the build whose Wine runs it)
set -eu
msi=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$2
here=$(cd "$(dirname "$0")" && pwd)
wine() { "$here/wine_run.sh" "$build" "$@"; }
prefix=${WINEPREFIX:-$build/wineprefix}
win_msi="Z:$(printf '%s' "$msi" | tr / '\\')"
installed="$prefix/drive_c/Program Files/Zorv"
env_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() { wine reg query "$env_key" /v PATH 2>/dev/null | tr -d '\r' | grep -i 'PATH' || true; }
fail() { echo "msi: $*" >&2; exit 1; }

wine msiexec /x "$win_msi" /qn >/dev/null 2>&1 || true  # a leftover of an earlier run
wine msiexec /i "$win_msi" /qn || fail "install failed ($?)"
[ -f "$installed/bin/zorv.exe" ] && [ -f "$installed/bin/Zorv.dll" ] &&
  [ -f "$installed/bin/zorv_io.dll" ] && [ -f "$installed/lib/zorv_io.lib" ] ||
  fail "not installed into Program Files\\Zorv"
system_path | grep -qi 'Program Files\\Zorv\\bin' || fail "bin\\ not on the system PATH: $(system_path)"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
wine "C:\\Program Files\\Zorv\\bin\\zorv.exe" demo -o "Z:$(printf '%s' "$out" | tr / '\\')" \
  >"$out.log" 2>&1 || { cat "$out.log"; fail "zorv.exe demo from the installed folder failed"; }
[ "$(ls "$out" | wc -l)" -eq 15 ] || fail "demo wrote $(ls "$out" | wc -l) files, not 15"
grep -q '^good ' "$out.log" || fail "no table from demo"
rm -f "$out.log"

wine msiexec /x "$win_msi" /qn || fail "removal failed ($?)"
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -n 5)"
! system_path | grep -qi 'Zorv' || fail "PATH entry left behind: $(system_path)"
echo "msi: installed, ran demo, removed; nothing left"
