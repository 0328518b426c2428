#!/bin/sh
# Runs one Windows program under Wine: wine_run.sh BUILD_DIR PROGRAM [ARGS...].
# Headless (no display, no Mono or Gecko), crash debugger off, quiet. The
# prefix lives in BUILD_DIR/wineprefix (or $WINEPREFIX) and is created on first
# use; concurrent first uses wait for each other. The Wine is the one for the
# DLL's machine (32-bit or x86-64). Zorv.dll in BUILD_DIR and zorv_io.dll in
# BUILD_DIR/readers are found through WINEPATH by every program.
set -eu
build_dir=$1
shift
prefix=${WINEPREFIX:-$build_dir/wineprefix}

# The Wine that matches the module in BUILD_DIR: a 32-bit DLL (PE machine
# 0x14c) needs the 32-bit loader and a 32-bit prefix, an x86-64 one wine64.
machine=
if [ -f "$build_dir/Zorv.dll" ]; then
  pe=$(od -An -t u4 -j 60 -N 4 "$build_dir/Zorv.dll" | tr -d ' ')
  machine=$(od -An -t x2 -j $((pe + 4)) -N 2 "$build_dir/Zorv.dll" | tr -d ' ')
fi
case $machine in
  014c) bits=32 candidates="wine32 /usr/lib/wine/wine wine" ;;
  *) bits=64 candidates="wine64 /usr/lib/wine/wine64 wine" ;;
esac
wine=${ZORV_WINE:-}
if [ -z "$wine" ]; then
  for candidate in $candidates; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$candidate
      break
    fi
  done
fi
[ -n "$wine" ] || { echo "wine_run: no $bits-bit wine found" >&2; exit 127; }

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$prefix" WINEARCH=win$bits WINEDEBUG=-all
# Drive Z: is the Unix root in every prefix.
winpath=Z:$(printf '%s' "$build_dir" | tr / '\\')
export WINEPATH="$winpath;$winpath\\readers"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

ready=$prefix/.zorv-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      # The lock must not be inherited by the Wine services that stay running.
      "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
