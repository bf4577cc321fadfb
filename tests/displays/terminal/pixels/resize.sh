#!/bin/bash
# A picture larger than the terminal's window follows resizes, in real terminals in a private
# Xvfb: xterm as a VT340 (sixel) and kitty (its own protocol), each started at 240 x 156
# pixels, where 320 x 200 doesn't fit even at scale 1. The viewer shows the screen whole in
# symbols there (something drawn at the top-left, the window's right sixth black: nothing
# cut); xdotool then makes the window 1080 x 676 pixels and the screen is back in pixels,
# every pixel of the in-memory screen at scale 3 (xterm's components within 2: sixel colours
# are whole percents); small again, symbols again; large again, pixels again.
#
#   tests/displays/terminal/pixels/resize.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/pixels/lib.sh
. "$here/lib.sh"

px_init terminal_resize "${1:-}"
wt_start_x 1280x1024
wt_demo_data
KEYS="1 5 Return"
SMALL=240x156
LARGE=1080x676 # xterm's 180 x 52 cells of 6 x 13: scale 3 fits above the last row
LARGE_SCALE=3

# resize_to WxH WHAT: makes the terminal's window WxH pixels and waits until it is.
resize_to() {
    timeout 5 xdotool windowsize "$PX_WINDOW" "${1%x*}" "${1#*x}" >/dev/null 2>&1 ||
        wt_fail "$2: xdotool could not resize the window"
    local deadline=$((SECONDS + WT_START_SECONDS)) now=""
    until now=$(timeout 5 xwininfo -id "$PX_WINDOW" 2>/dev/null |
        awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }') && [ "$now" = "$1" ]; do
        wt_before "$deadline" || wt_fail "$2: the window is $now, not $1"
        sleep "$WT_POLL"
    done
}

# wait_symbols WHAT: waits until the window has settled on the screen shown whole in symbols:
# not black at its top-left (the picture is there), black in its right sixth above the last
# two cell rows (nothing runs off the window, as a picture in pixels would).
wait_symbols() {
    local seen=$WT_WORK/window.png why="no steady picture" size w h band top
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while wt_before "$deadline"; do
        sleep "$WT_POLL"
        WT_WINDOW=$PX_WINDOW wt_settled "$seen" || continue
        size=$(identify -format '%wx%h' "$seen") || continue
        w=${size%x*} h=${size#*x} band=$((w / 6))
        top=$(convert "$seen" -crop "$((w / 2))x$((h / 2))+0+0" +repage -format '%[fx:maxima]' info:)
        [ "$top" != 0 ] || { why="black at the top-left: no picture"; continue; }
        why=$(convert "$seen" -crop "${band}x$((h / 2))+$((w - band))+0" +repage -format '%[fx:maxima]' info:)
        [ "$why" = 0 ] && return 0
        why="not black at the right: the picture runs off the window (maxima $why)"
    done
    kept=$(wt_keep_failure "$1" "$seen" "$seen")
    wt_fail "$1: not the screen whole in symbols after $WT_SETTLE_SECONDS s: $why; see $kept"
}

px_expect "$WT_WORK/expected.ppm" "$WT_WORK/demo" "$KEYS"
for terminal in ${PX_TERMINALS:-xterm kitty}; do
    tolerance=0
    [ "$terminal" = xterm ] && tolerance=2
    # kitty is told its protocol, as in viewer.sh: a slow start on software OpenGL can answer
    # the graphics query after the viewer stopped waiting.
    forced="-u MORVEL_TERMINAL"
    [ "$terminal" = kitty ] && forced="MORVEL_TERMINAL=kitty"
    WT_CONTEXT="$terminal"
    rm -f "$WT_WORK/viewer.pid"
    PX_COLUMNS=40 PX_ROWS=12 px_start "$terminal" "$WT_WORK/demo" "sh -c 'echo \$\$ >\"$WT_WORK/viewer.pid\"; \
exec env $forced MORVEL_DISPLAY=terminal \"$WT_VIEWER\" 2>\"$WT_WORK/stderr\"'"
    resize_to "$SMALL" "$terminal at the start"
    px_wait_raw "$terminal"
    # shellcheck disable=SC2086 # keys are words on purpose
    wt_keys 12 $KEYS
    wait_symbols "$terminal-small"
    resize_to "$LARGE" "$terminal made large"
    px_match "$terminal-large" "$WT_WORK/expected.ppm" "$LARGE_SCALE" "$tolerance"
    resize_to "$SMALL" "$terminal made small again"
    wait_symbols "$terminal-small-again"
    resize_to "$LARGE" "$terminal made large again"
    px_match "$terminal-large-again" "$WT_WORK/expected.ppm" "$LARGE_SCALE" "$tolerance"
    wt_keys 12 Escape
    px_wait_exit "$terminal: Escape"
    px_stop
    wt_note "ok $terminal: symbols at $SMALL, pixels at $LARGE, and back, twice"
done
WT_CONTEXT=""
wt_note "a resize that makes room brings the pixels back, one that takes it brings symbols"
