#!/usr/bin/env bash
# The Debian packages: built by CPack and checked by lintian, then installed
# with `apt-get install ./*.deb` into a clean Debian 12 root (debootstrap's
# minbase, cached), used there as a user would (tests/packaging/
# installed_check.sh), and purged, after which no file of theirs may remain.
# Runs in a mount namespace of its own, so that no mount into the root can
# outlive the stage; the trap unmounts them all the same.
set -euo pipefail
if [ -z "${ZORV_STAGE_MOUNT_NS:-}" ]; then
  ZORV_STAGE_MOUNT_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
cd "$(dirname "$0")/../.."
source .ci/lib/debian-root.sh

packages="libzorv3 libzorv-io3 libzorv-dev zorv python3-zorv"
started=$SECONDS
lap=$SECONDS
timing=()
took() { timing+=("$1 $((SECONDS - lap)) s"); lap=$SECONDS; }

packaging/debian/build-packages.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/debian/CMakeCache.txt)
revision=$(sed -n 's/^ZORV_DEB_REVISION:STRING=//p' build/debian/CMakeCache.txt)
# Every package carries the project's version.
for name in $packages; do
  compgen -G "build/debian/packages/${name}_*.deb" >/dev/null ||
    { echo "debian-packages: no $name package" >&2; exit 1; }
done
for deb in build/debian/packages/*.deb; do
  got=$(dpkg-deb -f "$deb" Version)
  [ "$got" = "$version-$revision" ] || { echo "$deb: version $got, not $version-$revision" >&2; exit 1; }
done
took "build and lintian"

cached=warm
[ -s "$(debian_root_image_path)" ] || cached=cold
root=$(mktemp -d /tmp/zorv-debian-root.XXXXXX)
cleanup() {
  debian_root_leave
  rm -rf "$root"
}
trap cleanup EXIT
debian_root_enter "$root/root"
took "clean root ($cached)"

mkdir -p "$root/root/tmp/zorv-debs" "$root/root/tmp/zorv-tests"
cp build/debian/packages/*.deb "$root/root/tmp/zorv-debs/"
cp -r tests/packaging/. "$root/root/tmp/zorv-tests/"
cp -r tests/readers/consumer "$root/root/tmp/zorv-tests/io-consumer"
debian_root_run apt-get -qq update
debian_root_run sh -c 'cd /tmp/zorv-debs && apt-get install -y -qq ./*.deb' >"$root/install.log" 2>&1 ||
  { tail -30 "$root/install.log"; exit 1; }
# What the packages put there, to look for after the purge.
# shellcheck disable=SC2086
debian_root_run dpkg -L $packages | sort -u >"$root/files.txt"
for path in /usr/bin/zorv /usr/share/man/man1/zorv.1.gz /usr/include/zorv_io.h \
  /usr/lib/python3/dist-packages/zorv/__init__.py; do
  grep -qx "$path" "$root/files.txt" || { echo "debian-packages: $path not installed" >&2; exit 1; }
done
took "apt-get install ./*.deb"

debian_root_run /tmp/zorv-tests/installed_check.sh "$version" /tmp/zorv-check
# The packaged tool (Debian's build flags) gives the rows of the CI build's.
reference=build/ci/tools/zorv
if [ -x "$reference" ]; then
  (cd "$root/root/tmp/zorv-check" && "$OLDPWD/$reference" measure -q --format csv --details prints) |
    cmp - "$root/root/tmp/zorv-check/details.csv"
  echo "debian-packages: the packaged tool's rows equal $reference's"
else
  echo "debian-packages: $reference not built, rows not compared with it"
fi
took "checks in the root"

# shellcheck disable=SC2086
debian_root_run apt-get purge -y -qq $packages >"$root/purge.log" 2>&1 ||
  { tail -30 "$root/purge.log"; exit 1; }
left=()
while read -r path; do
  if [ -z "$path" ] || [ "$path" = "/." ]; then continue; fi
  if [ -L "$root/root$path" ] || [ -f "$root/root$path" ]; then
    left+=("$path")
  elif [ -d "$root/root$path" ] && ! debian_root_run dpkg -S "$path" >/dev/null 2>&1; then
    left+=("$path/")  # a folder of ours that nothing else owns
  fi
done <"$root/files.txt"
if [ -e "$root/root/usr/lib/python3/dist-packages/zorv" ]; then
  left+=(/usr/lib/python3/dist-packages/zorv/)
fi
if [ ${#left[@]} -gt 0 ]; then
  echo "debian-packages: left after apt-get purge:" "${left[@]}" >&2
  exit 1
fi
took "apt-get purge"

echo "debian-packages: $(wc -l <"$root/files.txt") paths installed and purged;" \
  "times: $(IFS=,; echo "${timing[*]}"), total $((SECONDS - started)) s"
