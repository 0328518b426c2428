#!/bin/sh
# Runs one Windows program under Wine: wine_run.sh PREFIX PROGRAM [ARGS...].
# Headless (no display, no Mono or Gecko), crash debugger off, quiet. The
# prefix is created on first use; concurrent first uses wait for each other.
set -eu
prefix=$1
shift

wine=${ZORV_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$candidate
      break
    fi
  done
fi
[ -n "$wine" ] || { echo "wine_run: no wine64 found" >&2; exit 127; }

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
