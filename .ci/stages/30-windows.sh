#!/usr/bin/env bash
# Zorv.dll for Windows: cross-built with MinGW-w64 for x86-64 and i686, the
# module checks (exports, imports, version record, manifest) on both.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${ZORV_JOBS:-6}

cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86 -j"$jobs"
python3 tests/windows/check_module.py build/windows-x86/Zorv.dll --machine x86 \
  --version "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-x86/CMakeCache.txt)" \
  --exports $(sed -n 's/^ZORV_EXPORT_NAMES:INTERNAL=//p' build/windows-x86/CMakeCache.txt | tr ';' ' ')

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j"$jobs"
ctest --test-dir build/windows-x64 -L windows --output-on-failure
