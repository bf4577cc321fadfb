#!/bin/bash
# One run of the viewer that quits at once, for hyperfine (the start-up benchmark) and for
# /usr/bin/time: starts VIEWER -svga in DATA_DIR on $DISPLAY, waits for its window, types
# "0" and Return at the shape-number prompt (shape 0 is drawn and presented), then Escape,
# and waits for the viewer to end. The time covers the process start, the window, the first
# present (the prompt), the draw and present of shape 0, and the shutdown: an upper bound of
# the time to the first presented frame.
#
#   bench/startup_once.sh VIEWER DATA_DIR [WRAPPER...]
#
# WRAPPER (for example /usr/bin/time -v -o FILE) is put before the viewer's command. Every
# wait is bounded; the viewer is ended by its own id if it outlives them.
set -u
[ $# -ge 2 ] || { echo "usage: $0 VIEWER DATA_DIR [WRAPPER...]" >&2; exit 2; }
viewer=$1
data=$2
shift 2

cd "$data" || exit 2
"$@" "$viewer" -svga </dev/null >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

# Poll for the window every 2 ms (xdotool's own --sync polls every half second).
window=""
for _ in $(seq 2500); do
    window=$(xdotool search --onlyvisible --name '^morvel$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "viewer ended before its window" >&2; exit 1; }
    sleep 0.002
done
[ -n "$window" ] || { echo "no window within 5 s" >&2; exit 1; }

xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" \
    type --delay 0 0 >/dev/null 2>&1
xdotool key --delay 0 Return Escape >/dev/null 2>&1
for _ in $(seq 2500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
done
wait "$pid"
status=$?
trap - EXIT
exit "$status"
