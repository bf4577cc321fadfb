#!/usr/bin/env bash
# Tries the Debian package as a new user would get it: on a clean Debian 12 root (debootstrap
# into a scratch folder) apt installs the .deb with its dependencies, morvel -? and
# morvel-tool demo run from PATH, then apt purges the package and the dependencies it brought,
# and the root must hold exactly the files it held before. Not part of the test command: it
# fetches a whole Debian root from the mirror. Run as root.
#   try-package.sh [DEB] [SCRATCH_DIR]
# DEB defaults to build/morvel_*_amd64.deb (scripts/package.sh makes it); SCRATCH_DIR to a new
# folder under /tmp. The root made in it is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=SCRIPTDIR/lib/apt_mirror.sh
source scripts/lib/apt_mirror.sh
# shellcheck source=SCRIPTDIR/lib/xvfb.sh
source scripts/lib/xvfb.sh

fail() {
  echo "try-package: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "debootstrap is missing: run scripts/setup.sh"

deb=${1:-}
if [ -z "$deb" ]; then
  debs=(build/morvel_*_amd64.deb)
  [ -f "${debs[0]}" ] || fail "no build/morvel_*_amd64.deb: run scripts/package.sh first"
  deb=${debs[0]}
fi
deb=$(realpath "$deb")
if [ -n "${2:-}" ]; then
  scratch=$(realpath -m "$2")
  mkdir -p "$scratch"
  made_scratch=""
else
  scratch=$(mktemp -d /tmp/try-package.XXXXXX)
  made_scratch=yes
fi
root=$scratch/root
[ ! -e "$root" ] || fail "$root exists already"

mirror=$(apt_mirror)

mounted=""
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid"
  [ -z "$mounted" ] || umount "$root/proc"
  if [ -n "$made_scratch" ]; then
    rm -rf "$scratch"
  else
    rm -rf "$root"
  fi
}
trap 'cleanup' EXIT

in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

# Every file and link of the root except what apt and dpkg keep of their own work.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/cache/apt \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \
    -o -path ./var/cache/debconf -o -path ./var/cache/ldconfig \) -prune -o -print | LC_ALL=C sort)
}

echo "== debootstrap bookworm from $mirror into $root =="
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  fail "debootstrap failed; the end of its log:
$(tail -n 20 "$scratch/debootstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mounted=yes
in_root apt-get update -qq
snapshot >"$scratch/before"

echo "== apt install ./$(basename "$deb") =="
cp "$deb" "$root/tmp/"
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$scratch/install.log" 2>&1 || fail "apt could not install the package:
$(cat "$scratch/install.log")"
echo "packages installed: $(grep -c '^Setting up ' "$scratch/install.log" || true)" \
  "(morvel and its dependencies)"
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version} ${Status}' morvel)"

# The viewer looks for a display before it reads its command line, so even -? needs one: a
# private Xvfb here, reached from the root through its abstract socket.
start_private_xvfb "$scratch" 1024x768 || fail "no display"
xvfb_pid=$XVFB_PID

echo "== morvel -? (from PATH: $(in_root sh -c 'command -v morvel')) =="
in_root morvel "-?" || fail "morvel -? failed with status $?"

echo "== morvel-tool demo /tmp/demo (from PATH: $(in_root sh -c 'command -v morvel-tool')) =="
in_root morvel-tool demo /tmp/demo || fail "morvel-tool demo failed"
in_root morvel-tool check /tmp/demo/shapes.vga || fail "morvel-tool check failed on the demo"
in_root rm -rf /tmp/demo

echo "== apt purge morvel, then the dependencies it brought =="
in_root apt-get purge -y -qq morvel >"$scratch/remove.log" 2>&1 ||
  fail "apt could not remove the package: $(cat "$scratch/remove.log")"
in_root apt-get autoremove --purge -y -qq >>"$scratch/remove.log" 2>&1 ||
  fail "apt could not remove the dependencies: $(cat "$scratch/remove.log")"
echo "packages removed: $(grep -c '^Removing ' "$scratch/remove.log" || true)"
status=$(in_root dpkg-query -W -f='${Status}' morvel 2>&1 || true)
echo "dpkg after purge: ${status:-nothing known of morvel}"
case $status in
  *"not-installed"* | *"no packages found"* | "") ;;
  *) fail "dpkg still knows morvel: $status" ;;
esac

snapshot >"$scratch/after"
if ! diff "$scratch/before" "$scratch/after" >"$scratch/left"; then
  fail "the root differs from before the install:
$(cat "$scratch/left")"
fi
for path in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}') /var/lib/dpkg/info/morvel.list; do
  [ ! -e "$root/$path" ] || fail "$path is still there"
done
echo "nothing left behind: the root holds the same $(wc -l <"$scratch/after") files as before"
