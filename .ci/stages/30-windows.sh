#!/usr/bin/env bash
# Zorv.dll for Windows, cross-built with MinGW-w64:
# - i686: build, module checks (exports, imports, version record, manifest);
# - x86-64: build, module checks and the whole test suite under Wine, in a
#   fresh prefix, with one persistent wineserver for the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${ZORV_JOBS:-6}
start=$(date +%s)

cache() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86 -j"$jobs"
x86=build/windows-x86
# shellcheck disable=SC2046
python3 tests/windows/check_module.py "$x86/Zorv.dll" --machine x86 \
  --version "$(cache "$x86" CMAKE_PROJECT_VERSION)" \
  --exports $(cache "$x86" ZORV_EXPORT_NAMES | tr ';' ' ')

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j"$jobs"
x64=$PWD/build/windows-x64

wineserver=${ZORV_WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
export WINEPREFIX=$x64/wineprefix
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
# One persistent server for every test program; the first program through
# the wrapper fills the fresh prefix.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
tests/windows/wine_run.sh "$x64" cmd /c exit 0 >/dev/null 2>&1 || true
ctest --preset windows-x64 -j"$jobs"
echo "windows stage: $(($(date +%s) - start)) s"
