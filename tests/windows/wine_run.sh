#!/bin/sh
# Runs one Windows program under Wine: wine_run.sh BUILD_DIR PROGRAM [ARGS...].
# Headless (no display, no Mono or Gecko), crash debugger off, quiet. The
# prefix lives in BUILD_DIR/wineprefix (or $WINEPREFIX) and is created on first
# use; concurrent first uses wait for each other. Zorv.dll in BUILD_DIR is
# found through WINEPATH by every program.
set -eu
build_dir=$1
shift
prefix=${WINEPREFIX:-$build_dir/wineprefix}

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
# Drive Z: is the Unix root in every prefix.
export WINEPATH="Z:$(printf '%s' "$build_dir" | tr / '\\')"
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
