#!/usr/bin/env bash
# Builds the codec libraries of the Windows builds (zlib, libpng,
# libjpeg-turbo, libtiff, OpenJPEG) as static MinGW-w64 libraries from
# Debian's source packages, at the versions pinned in
# scripts/mingw-codecs/versions.txt, and prints the install prefix of each
# architecture asked for (x86_64, i686; both by default), one a line.
#
# apt-get source checks the sources against the signed archive index (a
# deb-src entry is added when the archive has none). Results are cached by
# versions, toolchain and this script under
# ${ZORV_CACHE:-$HOME/.cache/zorv}/mingw-codecs: a second run only checks
# the cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
versions=$root/scripts/mingw-codecs/versions.txt
cache=${ZORV_CACHE:-$HOME/.cache/zorv}/mingw-codecs
jobs=${ZORV_JOBS:-$(nproc)}
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x86_64 i686)

log() { echo "mingw-codecs: $*" >&2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

packages=()
declare -A version_of
while read -r pkg ver _; do
  case "$pkg" in '' | '#'*) continue ;; esac
  packages+=("$pkg")
  version_of[$pkg]=$ver
done <"$versions"

# Everything that changes the built libraries goes into the key.
key_of() {
  local triplet=$1
  {
    cat "$versions" "$0" "$root"/cmake/toolchains/mingw-w64-common.cmake \
      "$root/cmake/toolchains/mingw-w64-$2.cmake"
    "$triplet-gcc-posix" --version | head -n 1
    cmake --version | head -n 1
    command -v nasm >/dev/null && nasm -v
  } | sha256sum | cut -c1-16
}

# A deb-src entry for each archive the machine installs from (deb822 or
# one-line format), added only when apt knows no source at all.
ensure_deb_src() {
  local known
  known=$(apt-cache showsrc --only-source "${packages[0]}" 2>/dev/null || true)
  case $known in *Version:*) return ;; esac
  log "adding deb-src entries"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case $f in *zorv-deb-src.sources) continue ;; esac
    grep -q '^Types:.*deb-src' "$f" && continue
    grep -q '^Types: *deb *$' "$f" || continue
    sed 's/^Types: *deb *$/Types: deb-src/' "$f" |
      $sudo tee "/etc/apt/sources.list.d/zorv-deb-src-$(basename "$f")" >/dev/null
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/zorv-deb-src.list >/dev/null
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# Unpacked, patched sources of every pinned package under $cache/sources.
fetch_sources() {
  local pkg ver dir missing=()
  for pkg in "${packages[@]}"; do
    ver=${version_of[$pkg]}
    [ -f "$cache/sources/${pkg}_${ver#*:}/.unpacked" ] || missing+=("$pkg")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  ensure_deb_src
  mkdir -p "$cache/sources/download"
  for pkg in "${missing[@]}"; do
    ver=${version_of[$pkg]}
    dir=$cache/sources/${pkg}_${ver#*:}
    rm -rf "$dir" "$cache/sources/download"/*
    log "fetching $pkg $ver"
    (cd "$cache/sources/download" && apt-get source -qq --only-source "$pkg=$ver" >/dev/null 2>&1) ||
      { log "apt-get source $pkg=$ver failed"; exit 1; }
    mv "$(find "$cache/sources/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
    touch "$dir/.unpacked"
  done
  rm -rf "$cache/sources/download"
}

src() { echo "$cache/sources/${1}_$(v="${version_of[$1]}"; echo "${v#*:}")"; }

# One CMake project, built and installed into the prefix.
cmake_build() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$work/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DZORV_MINGW_PREFIX="$stage" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j"$jobs" "${targets[@]}" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; log "$name failed"; exit 1; }
}

build_arch() {
  local arch=$1 triplet
  case $arch in
    x86_64) triplet=x86_64-w64-mingw32 ;;
    i686) triplet=i686-w64-mingw32 ;;
    *) log "unknown architecture $arch (x86_64, i686)"; exit 2 ;;
  esac
  local key prefix
  key=$(key_of "$triplet" "$arch")
  prefix=$cache/$triplet-$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return
  fi
  fetch_sources
  local start=$SECONDS
  toolchain=$root/cmake/toolchains/mingw-w64-$arch.cmake
  work=$cache/work-$triplet-$key
  stage=$prefix.partial
  rm -rf "$work" "$stage"
  mkdir -p "$work" "$stage/include" "$stage/lib"
  log "building for $triplet in $prefix"

  # zlib: the static library alone, as libz.a.
  targets=(--target zlibstatic)
  cmake_build zlib "$(src zlib)"
  cp "$(src zlib)/zlib.h" "$work/zlib/zconf.h" "$stage/include/"
  cp "$work/zlib/libzlibstatic.a" "$stage/lib/libz.a"
  targets=(--target install)

  cmake_build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$stage" -Dld-version-script=OFF
  cmake_build libjpeg-turbo "$(src libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_CRT_DLL=ON -DCMAKE_INSTALL_DOCDIR="$work/doc" \
    -DCMAKE_INSTALL_MANDIR="$work/man"
  cmake_build tiff "$(src tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Dlzma=OFF -Dzstd=OFF \
    -Dwebp=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dtiff-opengl=OFF \
    -DZLIB_ROOT="$stage" -DJPEG_ROOT="$stage"
  cmake_build openjpeg "$(src openjpeg2)" -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF \
    -DBUILD_PKGCONFIG_FILES=OFF -DBUILD_DOC=OFF

  cp "$(src zlib)/LICENSE" "$stage/LICENSE.zlib" 2>/dev/null || true
  cp "$(src libpng1.6)/LICENSE" "$stage/LICENSE.libpng" 2>/dev/null || true
  cp "$(src libjpeg-turbo)/LICENSE.md" "$stage/LICENSE.libjpeg-turbo.md" 2>/dev/null || true
  cp "$(src tiff)/LICENSE.md" "$stage/LICENSE.libtiff.md" 2>/dev/null || true
  cp "$(src openjpeg2)/LICENSE" "$stage/LICENSE.openjpeg" 2>/dev/null || true
  cp "$versions" "$stage/versions.txt"
  rm -rf "$work" "$prefix"
  touch "$stage/.complete"
  mv "$stage" "$prefix"
  log "$triplet done in $((SECONDS - start)) s"
  echo "$prefix"
}

mkdir -p "$cache"
# One builder at a time per cache; the others wait and then find the result.
exec 9>"$cache/.lock"
flock 9
for arch in "${arches[@]}"; do
  build_arch "$arch"
done
