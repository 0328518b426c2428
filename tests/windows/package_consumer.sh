#!/bin/sh
# The CMake package of an unpacked Windows package, used as a MinGW-w64
# developer would: tests/readers/consumer finds Zorv with the component io
# (Zorv_DIR, as a cross build points at it), links Zorv::zorv_io and runs
# under Wine from the package's bin/.
#   package_consumer.sh PACKAGE_ROOT x64|x86 WORK -- EMULATOR...
set -eu
root=$1 arch=$2 work=$3
shift 3
[ "${1:-}" = "--" ] && shift
source=$(cd "$(dirname "$0")/../.." && pwd)
case $arch in
  x64) toolchain=mingw-w64-x86_64 ;;
  x86) toolchain=mingw-w64-i686 ;;
  *) echo "arch x64 or x86" >&2; exit 2 ;;
esac
rm -rf "$work"
cmake -S "$source/tests/readers/consumer" -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$toolchain.cmake" \
  -DZorv_DIR="$root/lib/cmake/Zorv" >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
cmake --build "$work" >>"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
cp "$work/io_consumer.exe" "$root/bin/"
status=0
out=$("$@" "$root/bin/io_consumer.exe") || status=1
out=$(printf '%s' "$out" | tr -d '\r')
rm -f "$root/bin/io_consumer.exe"
echo "CMake package consumer: $out$([ $status -eq 0 ] || echo ' FAILED')"
exit $status
