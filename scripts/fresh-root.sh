#!/usr/bin/env bash
# Runs the README's two commands as a new machine would: in a fresh Debian 12 root
# (debootstrap --variant=minbase bookworm from this machine's own apt sources), on a clean
# clone of this checkout's HEAD, as root, with no display and no variables of the caller's
# beyond PATH and HOME. First scripts/demo.sh under a pseudo-terminal (script(1)): its prompt
# must appear, a shape number and Enter must show a picture, Esc must end it with status 0 and
# the terminal's modes as before. Then scripts/test.sh, whose closing lines are this script's.
# The root is removed at the end; only a pristine debootstrap result is kept, as a tarball in
# the cache folder, for the next run. Run as root.
#
#   scripts/fresh-root.sh [--demo-only | --tests-only]
#
# Variables: FRESH_ROOT_CACHE (default /var/cache/morvel-fresh-root), FRESH_ROOT_DIR (the
# folder the root is made in; default a new one under /var/tmp), FRESH_ROOT_KEEP=1 keeps the
# root afterwards (unmounted) to look into.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=SCRIPTDIR/lib/apt_mirror.sh
source scripts/lib/apt_mirror.sh
repo=$(pwd)

fail() {
  echo "fresh-root: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, mount and chroot)"
run_demo=yes
run_tests=yes
case ${1:-} in
  --demo-only) run_tests=no ;;
  --tests-only) run_demo=no ;;
  "") ;;
  *) fail "usage: scripts/fresh-root.sh [--demo-only | --tests-only]" ;;
esac
for tool in debootstrap python3 git findmnt; do
  command -v "$tool" >/dev/null || fail "$tool is missing on this machine"
done

cache=${FRESH_ROOT_CACHE:-/var/cache/morvel-fresh-root}
pristine=$cache/bookworm-minbase.tar
commit=$(git rev-parse HEAD)
work=${FRESH_ROOT_DIR:-$(mktemp -d /var/tmp/morvel-fresh-root.XXXXXX)}
root=$work/root
mkdir -p "$cache" "$work"
[ ! -e "$root" ] || fail "$root exists already"

mirror=$(apt_mirror)

# Ends every process still running inside the root (a test's Xvfb, say), then unmounts all
# that was mounted there, innermost first. The root is removed only when nothing is mounted
# below it any more, and never across a file system boundary, so that the host's /dev is
# never touched.
cleanup() {
  local status=$? pid left
  trap - EXIT INT TERM HUP
  if [ -d "$root" ]; then
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
    done
    for mount in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
      umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done
    left=$(findmnt -rn -o TARGET | grep -F "$root/" || true)
    if [ -n "$left" ]; then
      echo "fresh-root: still mounted, $work left as it is: $left" >&2
      status=1
    elif [ -n "${FRESH_ROOT_KEEP:-}" ]; then
      echo "fresh-root: the root is kept in $root"
    else
      rm -rf --one-file-system "$work"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A pristine root: from the cache, or made now and cached before anything is installed in it.
if [ -f "$pristine" ]; then
  echo "== the Debian 12 root from $pristine =="
  mkdir "$root"
  tar -C "$root" --numeric-owner -xpf "$pristine"
else
  echo "== debootstrap --variant=minbase bookworm from $mirror =="
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap failed; the end of its log:
$(tail -n 20 "$work/debootstrap.log")"
  tar -C "$root" --numeric-owner -cpf "$pristine.new" . && mv "$pristine.new" "$pristine"
fi
# This machine's apt sources, keyrings and resolver, as a new machine of the same place has.
rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && cp "$f" "$root$f"
done
for f in /etc/apt/trusted.gpg.d/* /etc/apt/apt.conf.d/*proxy*; do
  [ -f "$f" ] && cp "$f" "$root$f"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
# And its certificate authorities and npm's settings, where it has some of its own (a proxy of
# the registries that signs with a local authority, say): ca-certificates takes the local
# ones into the bundle when it is installed, and npm is pointed at that bundle.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
for f in /etc/npmrc /usr/etc/npmrc; do
  [ -f "$f" ] && mkdir -p "$root${f%/*}" && cp "$f" "$root$f"
done

echo "== a clean clone of $commit =="
git clone -q --no-hardlinks "file://$repo" "$root/root/morvel"
git -C "$root/root/morvel" checkout -q "$commit"

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  HOME=/root)

# Runs a command in the background and waits for it, so that a signal to this script is acted
# on at once (the clean-up ends what runs in the root) rather than after the command.
waited() {
  "$@" &
  wait $!
}

if [ "$run_demo" = yes ]; then
  echo "== scripts/demo.sh under script(1) =="
  waited python3 scripts/lib/demo_under_pty.py "${in_root[@]}" TERM=xterm-256color \
    script -qec 'cd /root/morvel && stty -g >/tmp/stty.before && scripts/demo.sh;
      status=$?; stty -g >/tmp/stty.after; exit $status' /dev/null
  cmp -s "$root/tmp/stty.before" "$root/tmp/stty.after" ||
    fail "the terminal's modes changed: before $(cat "$root/tmp/stty.before"), after $(cat "$root/tmp/stty.after")"
  echo "demo: the prompt, a picture, Esc with status 0 and the terminal's modes as before"
fi

if [ "$run_tests" = yes ]; then
  echo "== scripts/test.sh =="
  waited "${in_root[@]}" bash -c 'cd /root/morvel && scripts/test.sh'
fi
