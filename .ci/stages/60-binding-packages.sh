#!/usr/bin/env bash
# The .NET and Java packages with every native library built so far: the
# .nupkg and the jar of build/ci, made again after the Windows stage so that
# they carry Zorv.dll for win-x64 and win-x86, and their contents checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/ci
[ -f "$build/CMakeCache.txt" ] || cmake --preset ci >/dev/null
if ! command -v nuget >/dev/null || ! command -v mcs >/dev/null || ! command -v jar >/dev/null; then
  echo "binding packages: skipped (nuget, mcs or a JDK missing; .ci/packages/bindings.txt)"
  exit 0
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
nupkg=$build/bindings/dotnet/Zorv.Net.$version.nupkg
jarfile=$build/bindings/java/zorv-$version.jar
rm -f "$nupkg" "$jarfile"
cmake --build "$build" --target dotnet-package zorv_java zorv_java_tests >/dev/null

expect() { # ARCHIVE ENTRY...
  local archive=$1 listing
  shift
  listing=$(unzip -Z1 "$archive")
  for entry in "$@"; do
    grep -qx -F "$entry" <<<"$listing" || { echo "$archive lacks $entry"; exit 1; }
  done
}
# Both libraries: every image takes its row stride from the readers library.
expect "$nupkg" lib/netstandard2.0/Zorv.Net.dll lib/netstandard2.0/Zorv.Net.dll.config \
  runtimes/linux-x64/native/libzorv.so.3 runtimes/linux-x64/native/libzorv.so \
  runtimes/linux-x64/native/libzorv_io.so.3 runtimes/linux-x64/native/libzorv_io.so Zorv.Net.nuspec
expect "$jarfile" org/zorv/Zorv.class org/zorv/NativeZorv.class linux-x86-64/libzorv.so \
  linux-x86-64/libzorv_io.so
for pair in x64:win32-x86-64 x86:win32-x86; do
  arch=${pair%%:*} folder=${pair#*:}
  if [ -f "build/windows-$arch/Zorv.dll" ]; then
    expect "$nupkg" "runtimes/win-$arch/native/Zorv.dll" "runtimes/win-$arch/native/zorv_io.dll"
    expect "$jarfile" "$folder/zorv.dll" "$folder/zorv_io.dll"
    echo "binding packages: win-$arch included"
  else
    echo "binding packages: no build/windows-$arch, win-$arch left out"
  fi
done
# The jar's own libraries load and measure as the build tree's do.
ctest --test-dir "$build" -R '^java_binding_jar$' --output-on-failure
echo "binding packages: $nupkg, $jarfile"
