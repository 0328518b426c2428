#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds a consumer of the
# readers library against it twice: through the CMake package's component io
# and through pkg-config (zorv_io.pc).
#   check_io_install.sh BUILD SOURCE WORK CC
set -euo pipefail
build=$1 source=$2 work=$3 cc=$4
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name 'libzorv_io.so.3.0.0' | head -n1)")
[ -n "$libdir" ] || { echo "libzorv_io.so.3.0.0 not installed"; exit 1; }
[ "$(readlink "$libdir/libzorv_io.so.3")" = "libzorv_io.so.3.0.0" ] || { echo "bad SONAME link"; exit 1; }
[ "$(readlink "$libdir/libzorv_io.so")" = "libzorv_io.so.3" ] || { echo "bad development link"; exit 1; }
[ -f "$prefix/include/zorv_io.h" ] || { echo "header not installed"; exit 1; }

cmake -S "$source/tests/readers/consumer" -B "$work/cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/cmake/io_consumer"
# A component the package does not have is refused.
if cmake -S "$source/tests/readers/consumer" -B "$work/cmake-none" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DZORV_COMPONENT=none >/dev/null 2>&1; then
  echo "the package accepts a component it does not have"
  exit 1
fi

pc=$(dirname "$(find "$prefix" -name zorv_io.pc | head -n1)")
flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs zorv_io)
"$cc" -std=c99 "$source/tests/readers/consumer/io_consumer.c" $flags -o "$work/pc-consumer"
LD_LIBRARY_PATH=$libdir "$work/pc-consumer"
[ "$(PKG_CONFIG_PATH=$pc pkg-config --modversion zorv_io)" = "3.0.0" ] || { echo "bad pc version"; exit 1; }
echo "install ok"
