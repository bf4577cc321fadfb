#!/bin/bash
# Smoke test of the real viewer in a window: starts a private Xvfb, runs BUILD/morvel on a copy
# of the demo data set, types a shape number, Right and "+", checks that the window shows a
# picture, leaves with Escape and checks the exit status and the banner; then runs it once
# against a display nobody serves.
#
#   tests/displays/window/window_smoke.sh BUILD_DIR
#
# Needs Xvfb, xdotool and ImageMagick (import, convert). Every wait is bounded; every process
# it starts is ended by its own id on the way out.
set -u

fail() {
    echo "window_smoke: FAIL: $*" >&2
    exit 1
}

# shellcheck source=SCRIPTDIR/../../../scripts/lib/xvfb.sh
source "$(dirname "$0")/../../../scripts/lib/xvfb.sh"

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd) || fail "no build directory $1"
viewer="$build/morvel"
[ -x "$viewer" ] || fail "$viewer not built"
[ -f "$build/demo/shapes.vga" ] || fail "no demo data in $build/demo (build the demo_data target)"
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/morvel-smoke-XXXXXX") || fail "mktemp failed"
xvfb_pid=""
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$viewer_pid" ] && wait "$viewer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display number of its own: Xvfb picks a free one and writes it to the given descriptor.
start_private_xvfb "$work" 1280x1024 || fail "no display"
xvfb_pid=$XVFB_PID
unset MORVEL_SCALE MORVEL_FULLSCREEN MORVEL_ASPECT

cp -r "$build/demo" "$work/data" || fail "cannot copy the demo data"
(cd "$work/data" && exec "$viewer" >"$work/stdout" 2>"$work/stderr" </dev/null) &
viewer_pid=$!

window=""
for _ in $(seq 100); do
    window=$(timeout 5 xdotool search --onlyvisible --name '^morvel$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$viewer_pid" 2>/dev/null ||
        fail "morvel ended before its window appeared: $(cat "$work/stderr")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named morvel within 10 s"

send() {
    timeout 5 xdotool "$@" || fail "xdotool $* failed"
}
send mousemove --window "$window" 20 20
send windowfocus --sync "$window"
send type --delay 40 0
send key Return
send key Right
send type --delay 40 +

# The picture: more colours than the text on black of the prompt. Retried while the viewer
# catches up with the keys.
colours=0
for _ in $(seq 25); do
    sleep 0.2
    timeout 5 import -window "$window" "$work/shot.png" 2>/dev/null || continue
    colours=$(convert "$work/shot.png" -format %k info: 2>/dev/null || echo 0)
    [ "$colours" -ge 3 ] && break
done
[ "$colours" -ge 3 ] ||
    fail "the window shows $colours colour(s) after the keys; expected a picture (see $work/shot.png)"

send key Escape
status=""
for _ in $(seq 100); do
    if ! kill -0 "$viewer_pid" 2>/dev/null; then
        wait "$viewer_pid"
        status=$?
        viewer_pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "morvel did not exit within 10 s of Escape"
[ "$status" -eq 0 ] || fail "morvel exited with status $status: $(cat "$work/stderr")"
grep -q '^Varkand 7.x Shapes Viewer ver 1.00' "$work/stdout" ||
    fail "no banner on stdout; it held: $(cat "$work/stdout")"

# A display that nobody serves: the viewer tries a few times, then gives the detection
# message and status 1, and says why on stderr, within a few seconds.
number=${DISPLAY#:}
dead=":$((number + 4000))"
[ ! -e "/tmp/.X11-unix/X$((number + 4000))" ] || fail "display $dead unexpectedly exists"
(cd "$work/data" && DISPLAY="$dead" timeout 10 "$viewer" >"$work/dead.out" 2>"$work/dead.err" </dev/null)
dead_status=$?
[ "$dead_status" -eq 1 ] || fail "with no X server at $dead: status $dead_status, expected 1"
grep -q "^Couldn't detect a VGA card. This program requires a VGA card." "$work/dead.out" ||
    fail "with no X server: no detection message; stdout held: $(cat "$work/dead.out")"
grep -q "no display to open a window on" "$work/dead.err" ||
    fail "with no X server: no reason on stderr; it held: $(cat "$work/dead.err")"

echo "window_smoke: ok (display $DISPLAY, $colours colours shown, exit status 0; none at $dead)"
