#!/bin/bash
# The real viewer writes nothing: runs BUILD/morvel in a window on a private Xvfb through a
# whole session (start-up, every browsing key, every palette key, help, "G", "L" with a good
# and with a bad path, Esc) under strace, and fails if any file is opened for writing,
# created, truncated, renamed or removed, or a directory made or removed. The only writes
# allowed are the graphics stack's own caches under the session's private cache directory
# (named one by one below) and devices and shared memory under /dev. Afterwards the archives
# and palette files must be byte for byte what they were.
#
#   tests/viewer/writes_nothing_test.sh BUILD_DIR
#
# Needs Xvfb, xdotool, strace and sha256sum. Every wait is bounded; every process it starts
# is ended by its own id on the way out.
set -u

fail() {
    echo "writes_nothing: FAIL: $*" >&2
    exit 1
}

# shellcheck source=SCRIPTDIR/../../scripts/lib/xvfb.sh
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd) || fail "no build directory $1"
viewer="$build/morvel"
[ -x "$viewer" ] || fail "$viewer not built"
[ -f "$build/demo/shapes.vga" ] || fail "no demo data in $build/demo (build the demo_data target)"
for tool in Xvfb xdotool strace sha256sum timeout; do
    command -v "$tool" >/dev/null || fail "$tool not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/morvel-writes-XXXXXX") || fail "mktemp failed"
xvfb_pid=""
strace_pid=""
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$strace_pid" ] && kill "$strace_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$strace_pid" ] && wait "$strace_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A home of its own, so that the caches the graphics stack keeps are known and new.
export HOME="$work/home"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR" || fail "can't make the private home"
cache="$XDG_CACHE_HOME"
# shellcheck source=tests/viewer/trace_writes.sh
. "$(dirname "$0")/trace_writes.sh"
unset MORVEL_SCALE MORVEL_FULLSCREEN MORVEL_ASPECT

# --- the data: the demo set, and a second archive in a directory for "L" ------------------------
data="$work/data"
mkdir -p "$data/more" || fail "mkdir failed"
cp "$build/demo/shapes.vga" "$build/demo/palettes.flx" "$build/demo/intropal.dat" "$data/" ||
    fail "cannot copy the demo data"
cp "$build/demo/shapes.vga" "$data/more/other.vga" || fail "cannot copy the demo archive"
(cd "$data" && sha256sum shapes.vga palettes.flx intropal.dat more/other.vga) >"$work/before" ||
    fail "sha256sum failed"

# --- a display ----------------------------------------------------------------------------------
start_private_xvfb "$work" 1280x1024 || fail "no display"
xvfb_pid=$XVFB_PID

# --- the session, traced ------------------------------------------------------------------------
(cd "$data" && exec strace -f -y -qq -o "$work/trace" -e trace="$TW_CALLS" "$viewer" \
    >"$work/stdout" 2>"$work/stderr" </dev/null) &
strace_pid=$!

window=""
for _ in $(seq 200); do
    window=$(timeout 5 xdotool search --onlyvisible --name '^morvel$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$strace_pid" 2>/dev/null ||
        fail "morvel ended before its window appeared: $(cat "$work/stderr")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named morvel within 20 s"
viewer_pid=$(timeout 5 xdotool getwindowpid "$window" 2>/dev/null)

send() {
    timeout 10 xdotool "$@" || fail "xdotool $* failed"
}
keys() { send key --delay 80 "$@"; }
typed() { send type --delay 80 "$@"; }
send mousemove --window "$window" 20 20
send windowfocus --sync "$window"
typed 0
keys Return
keys Right Left Up Down Prior Next Home End
typed +
typed -
keys F1 x
typed '?'
keys x
typed '*'
typed '/'
typed P '*' p
typed C R c r
keys space space
typed G 5
keys Return
typed L more/other.vga
keys Return
typed 3
keys Return
typed L nope.vga
keys Return x
keys Right Escape

status=""
for _ in $(seq 200); do
    kill -0 "$strace_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$strace_pid" 2>/dev/null; then
    fail "morvel did not end within 20 s of Esc"
fi
wait "$strace_pid"
status=$?
strace_pid=""
viewer_pid=""
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
grep -q 'Subject: morvel' "$work/stdout" || fail "no banner on the terminal"

# --- what the trace shows -------------------------------------------------------------------------
violations="$work/violations"
tw_violations "$work/trace" "$violations"
if [ -s "$violations" ]; then
    echo "writes_nothing: calls that write:" >&2
    sed 's/^/    /' "$violations" >&2
    fail "the viewer (or something it loaded) wrote, created, renamed or removed files"
fi
opened=$(grep -c '"shapes.vga", O_RDONLY\|"more/other.vga", O_RDONLY' "$work/trace")
[ "$opened" -ge 2 ] || fail "the trace does not show both archives opened ($opened)"

(cd "$data" && sha256sum -c --quiet "$work/before") || fail "a data file changed"
echo "writes_nothing: ok ($(wc -l <"$work/trace") calls traced, none writes)"
