#!/usr/bin/env bash
# Zorv.dll and zorv.exe for Windows, cross-built with MinGW-w64 with their
# codecs (scripts/build-mingw-codecs.sh), for i686 and x86-64: module checks
# (exports, imports, version record, manifest) and the whole test suite under
# Wine (32-bit Wine for the i686 DLL, wine64 for x86-64),
# each in a fresh prefix with one persistent wineserver for the run.
# Run alone: .ci/stages/30-windows.sh [windows-x86] [windows-x64]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${ZORV_JOBS:-6}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(windows-x86 windows-x64)

cache() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
# The server of the Wine that runs the DLL: a server writes its own word
# size into a fresh prefix.
find_wineserver() {
  local candidate
  for candidate in ${ZORV_WINESERVER:-} "/usr/lib/wine/wineserver$1" wineserver; do
    command -v "$candidate" >/dev/null 2>&1 && { echo "$candidate"; return; }
  done
  echo "windows: no $1-bit wineserver found" >&2
  return 1
}
wineserver=
stop_wine() { [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT

for preset in "${presets[@]}"; do
  start=$SECONDS
  build=$PWD/build/$preset
  case $preset in
    *x86*) machine=x86 bits=32 arch=i686 ;;
    *) machine=x64 bits=64 arch=x86_64 ;;
  esac
  # The codecs, built once per version and toolchain, then from the cache.
  codecs=$(scripts/build-mingw-codecs.sh "$arch")
  cmake --preset "$preset" -DZORV_MINGW_PREFIX="$codecs" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >"build/$preset.build.log" 2>&1 ||
    { tail -n 60 "build/$preset.build.log"; exit 1; }
  # shellcheck disable=SC2046
  python3 tests/windows/check_module.py "$build/Zorv.dll" --machine "$machine" \
    --version "$(cache "$build" CMAKE_PROJECT_VERSION)" \
    --exports $(cache "$build" ZORV_EXPORT_NAMES | tr ';' ' ')

  export WINEPREFIX=$build/wineprefix
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
  # One persistent server for every test program; the first program through
  # the wrapper fills the fresh prefix.
  mkdir -p "$WINEPREFIX"
  wineserver=$(find_wineserver "$bits")
  "$wineserver" -p
  tests/windows/wine_run.sh "$build" cmd /c exit 0 >/dev/null 2>&1 || true
  ctest --preset "$preset" -j"$jobs"

  # What a Windows developer installs: the ZIP (its import libraries linked
  # for MSVC and MinGW, its CMake package used by a MinGW project, run from
  # its bin/) and the MSI (install, demo, removal).
  rm -rf "$build/package"
  (cd "$build" && cpack >/dev/null)
  zip=$(ls "$build"/package/Zorv-*-windows-"$machine".zip)
  rm -rf "$build/unzipped" && mkdir -p "$build/unzipped"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$zip" "$build/unzipped"
  tests/windows/link_import_libs.sh "$build"/unzipped/Zorv-* "$machine" "$PWD/build/ci" \
    "$build/import-libs" -- tests/windows/wine_run.sh "$build"
  tests/windows/package_consumer.sh "$build"/unzipped/Zorv-* "$machine" "$build/package-consumer" \
    -- tests/windows/wine_run.sh "$build"
  msi=$(scripts/make-windows-msi.sh "$build" 2>"$build/msi.log") || { cat "$build/msi.log"; exit 1; }
  tests/windows/msi_test.sh "$msi" "$build"
  echo "windows: $(basename "$zip") and $(basename "$msi") checked"
  stop_wine
  wineserver=
  echo "windows: $preset in $((SECONDS - start)) s"
done
