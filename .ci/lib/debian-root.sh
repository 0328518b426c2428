# shellcheck shell=bash
# A minimal Debian 12 root for install tests, sourced by the stages.
#
#   debian_root_image        path of the cached root tarball (made when missing)
#   debian_root_enter DIR    unpack a fresh root into DIR and mount /proc, /sys,
#                            /dev/pts, /dev/shm and the apt download cache in it
#   debian_root_leave        unmount whatever debian_root_enter mounted
#   debian_root_run CMD...   run CMD inside the root
#
# The root is debootstrap's minbase variant with a C compiler, pkg-config and
# CMake added (for the consumer programs), from the same mirror and suites as
# this machine's apt sources. Callers run in a mount namespace of their own
# (unshare --mount) and call debian_root_leave from a trap, so that no mount
# outlives them. It is cached by recipe under
# ${ZORV_CACHE:-$HOME/.cache/zorv}; the .deb files apt downloads inside it are
# kept beside it, so a warm run downloads nothing.

DEBIAN_ROOT_SUITE=bookworm
DEBIAN_ROOT_EXTRA="gcc libc6-dev make pkg-config cmake ca-certificates"
# Bump when the recipe changes so that old roots are not reused.
DEBIAN_ROOT_RECIPE=2
DEBIAN_ROOT_CACHE=${ZORV_CACHE:-$HOME/.cache/zorv}
DEBIAN_ROOT_DIR=""
DEBIAN_ROOT_MOUNTS=()

# "SITE SUITE" for each apt source of this machine that serves the suite, its
# updates or its security updates (main), as apt itself reads its sources.
debian_root_sources() {
  # shellcheck disable=SC2016  # apt's own placeholders
  apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk -v s="$DEBIAN_ROOT_SUITE" '$3 == "main" && ($2 == s || $2 == s "-updates" || $2 == s "-security") { print $1, $2 }' |
    sort -u
}

debian_root_mirror() {
  debian_root_sources | awk -v s="$DEBIAN_ROOT_SUITE" '$2 == s { print $1; exit }'
}

# The cached root tarball for this recipe and these sources (may not exist yet).
debian_root_image_path() {
  local key
  key=$(printf '%s\n' "$DEBIAN_ROOT_RECIPE" "$DEBIAN_ROOT_EXTRA" "$(debian_root_sources)" | sha256sum | cut -c1-12)
  echo "$DEBIAN_ROOT_CACHE/chroot-$DEBIAN_ROOT_SUITE-minbase-$(dpkg --print-architecture)-$key.tar"
}

debian_root_image() {
  local mirror tarball tmp
  mirror=$(debian_root_mirror)
  [ -n "$mirror" ] || { echo "debian-root: no apt source serves $DEBIAN_ROOT_SUITE main" >&2; return 1; }
  tarball=$(debian_root_image_path)
  if [ -s "$tarball" ]; then
    echo "$tarball"
    return 0
  fi
  mkdir -p "$DEBIAN_ROOT_CACHE"
  tmp=$(mktemp -d "$DEBIAN_ROOT_CACHE/chroot-build.XXXXXX")
  echo "debian-root: debootstrap --variant=minbase $DEBIAN_ROOT_SUITE from $mirror" >&2
  if ! debootstrap --variant=minbase --include="${DEBIAN_ROOT_EXTRA// /,}" \
    "$DEBIAN_ROOT_SUITE" "$tmp/root" "$mirror" >"$tmp/debootstrap.log" 2>&1; then
    tail -20 "$tmp/debootstrap.log" >&2
    umount -R "$tmp/root/proc" 2>/dev/null || true
    rm -rf "$tmp"
    return 1
  fi
  debian_root_sources | while read -r site suite; do
    echo "deb $site $suite main"
  done >"$tmp/root/etc/apt/sources.list"
  # A root that lives for one run needs no fsync after every file.
  echo force-unsafe-io >"$tmp/root/etc/dpkg/dpkg.cfg.d/zorv-unsafe-io"
  rm -f "$tmp/root/var/cache/apt/archives/"*.deb
  tar -C "$tmp/root" -cf "$tmp/root.tar" .
  mv "$tmp/root.tar" "$tarball"
  rm -rf "$tmp"
  echo "$tarball"
}

debian_root_mount() {
  mount "$@" && DEBIAN_ROOT_MOUNTS=("${@: -1}" "${DEBIAN_ROOT_MOUNTS[@]}")
}

debian_root_enter() {
  local dir=$1 tarball archives
  tarball=$(debian_root_image) || return 1
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -C "$dir" -xf "$tarball"
  DEBIAN_ROOT_DIR=$dir
  archives="$DEBIAN_ROOT_CACHE/apt-archives-$DEBIAN_ROOT_SUITE"
  mkdir -p "$archives/partial"
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  debian_root_mount -t proc proc "$dir/proc"
  debian_root_mount -t sysfs -o ro sys "$dir/sys"
  # The root's own device nodes (debootstrap made them); a private pty
  # instance and shared memory, never the machine's /dev.
  debian_root_mount -t devpts -o newinstance,ptmxmode=0666 devpts "$dir/dev/pts"
  debian_root_mount -t tmpfs tmpfs "$dir/dev/shm"
  debian_root_mount --bind "$archives" "$dir/var/cache/apt/archives"
}

debian_root_leave() {
  local m
  for m in "${DEBIAN_ROOT_MOUNTS[@]}"; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "debian-root: could not unmount $m" >&2
  done
  DEBIAN_ROOT_MOUNTS=()
}

debian_root_run() {
  chroot "$DEBIAN_ROOT_DIR" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
