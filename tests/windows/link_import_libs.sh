#!/bin/sh
# The import libraries of an unpacked Windows package, used as a developer
# would: import_lib_host.c linked against lib/Zorv.lib and lib/zorv_io.lib by
# clang for the MSVC target with lld-link (no C runtime: KERNEL32's import
# library is made from a .def here), and against lib/Zorv.dll.a and
# lib/zorv_io.dll.a by MinGW-w64 gcc; both run under Wine from the package's
# bin/, and print what the Linux build prints.
#   link_import_libs.sh PACKAGE_ROOT x64|x86 LINUX_BUILD WORK -- EMULATOR...
set -eu
root=$1 arch=$2 linux=$3 work=$4
shift 4
[ "${1:-}" = "--" ] && shift
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
case $arch in
  x64) target=x86_64-pc-windows-msvc machine=i386:x86-64 mingw=x86_64-w64-mingw32
       kernel32="GetStdHandle WriteFile ExitProcess" ;;
  x86) target=i686-pc-windows-msvc machine=i386 mingw=i686-w64-mingw32
       kernel32="GetStdHandle@4 WriteFile@20 ExitProcess@4" ;;
  *) echo "arch x64 or x86" >&2; exit 2 ;;
esac

# Expected: the same program on Linux against libzorv.so.
if [ -f "$linux/libzorv.so" ]; then
  cc -O1 -I"$root/include" "$here/import_lib_host.c" -L"$linux" -L"$linux/readers" \
    -lzorv -lzorv_io -Wl,-rpath,"$linux" -Wl,-rpath,"$linux/readers" -o "$work/host-linux"
  expected=$("$work/host-linux")
else
  echo "no Linux build at $linux: outputs compared with each other only"
  expected=
fi

# MSVC target: Zorv.lib, zorv_io.lib and a KERNEL32 import library, no C runtime.
{ echo "LIBRARY kernel32.dll"; echo "EXPORTS"; for f in $kernel32; do echo "  $f"; done; } \
  >"$work/kernel32.def"
llvm-dlltool -m "$machine" -k -d "$work/kernel32.def" -l "$work/kernel32.lib"
clang --target="$target" -ffreestanding -fno-builtin -fno-stack-protector -O1 -DZORV_NO_CRT \
  -I"$root/include" -c "$here/import_lib_host.c" -o "$work/host-msvc.obj"
lld-link /nologo /subsystem:console /entry:mainCRTStartup /nodefaultlib \
  "$work/host-msvc.obj" "$root/lib/Zorv.lib" "$root/lib/zorv_io.lib" "$work/kernel32.lib" \
  /out:"$work/host-msvc.exe"

# MinGW-w64: the GNU import libraries.
"$mingw-gcc-posix" -O1 -I"$root/include" "$here/import_lib_host.c" "$root/lib/Zorv.dll.a" \
  "$root/lib/zorv_io.dll.a" -o "$work/host-mingw.exe"

# Both run beside the package's DLLs.
cp "$work/host-msvc.exe" "$work/host-mingw.exe" "$root/bin/"
status=0
msvc=$("$@" "$root/bin/host-msvc.exe" | tr -d '\r')
mingw=$("$@" "$root/bin/host-mingw.exe" | tr -d '\r')
rm -f "$root/bin/host-msvc.exe" "$root/bin/host-mingw.exe"
echo "MSVC-linked:  $msvc"
echo "MinGW-linked: $mingw"
[ -n "$msvc" ] && [ "$msvc" = "$mingw" ] || status=1
if [ -n "$expected" ]; then
  echo "Linux:        $expected"
  [ "$msvc" = "$expected" ] || status=1
fi
[ $status -eq 0 ] && echo "import libraries: both link and agree" || echo "import libraries: FAILED"
exit $status
