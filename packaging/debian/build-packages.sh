#!/usr/bin/env bash
# Builds the Debian packages into build/debian/packages and checks each with
# lintian: a Release build for the prefix /usr with Debian's build flags
# (hardening included), `cpack -G DEB`, then lintian, which must report no
# error and no warning that is not overridden in packaging/debian/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/debian

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads CFLAGS and CXXFLAGS but not CPPFLAGS (_FORTIFY_SOURCE).
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# The flags are read when the build folder is first configured.
rm -rf "$build"
cmake --preset debian >/dev/null
cmake --build --preset debian
rm -rf "$build/packages"
cpack --preset debian >/dev/null
ls "$build"/packages/*.deb

# Every tag from warning up, overridden ones shown as O: with their reason;
# an E: or W: line (an error, or a warning without an override) fails.
lintian --fail-on none --display-level '>=warning' --show-overrides \
  "$build"/packages/*.deb 2>/dev/null | tee "$build/packages/lintian.txt"
if grep -Eq '^[EW]: ' "$build/packages/lintian.txt"; then
  echo "lintian: errors or warnings without an override (above)" >&2
  exit 1
fi
echo "lintian: $(grep -c '^E: ' "$build/packages/lintian.txt") errors," \
  "$(grep -c '^W: ' "$build/packages/lintian.txt") warnings," \
  "$(grep -c '^O: ' "$build/packages/lintian.txt") overridden"
