#!/bin/bash
# The terminal's edges, in real terminals in a private Xvfb, the viewer in sixel:
#
#   - light themes (white background, black text), mlterm and xterm as a VT340 at several
#     window sizes: once the picture is shown, no pixel inside the terminal's window (its own
#     border left out) is the terminal's own white: none around the picture, and no strip
#     under it where the picture ends inside a row of character cells;
#   - a window smaller than the screen (xterm of 40 x 12 cells, 240 x 156 pixels, in sixel;
#     kitty of 300 x 180 pixels, in its own protocol): the screen is not cut or scrolled but
#     shown whole in symbols, black to its right.
#
#   tests/displays/terminal/edges.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/../window/lib.sh"

wt_init term_edges "${1:-}"
command -v mlterm >/dev/null || wt_fail "mlterm is not installed (scripts/setup.sh)"
command -v xterm >/dev/null || wt_fail "xterm is not installed (scripts/setup.sh)"
wt_start_x 1280x1024
wt_demo_data
TERM_PID=""
trap 'wt_end "$TERM_PID"; wt_cleanup' EXIT

# no_white SEEN W H BORDER: true when no pixel inside the border is the terminal's white; the
# count in $why.
no_white() {
    why=$(convert "$1" -crop "$(($2 - 2 * $4))x$(($3 - 2 * $4))+$4+$4" +repage txt:- | grep -c '#FFFFFF')
    why="$why pixels of the terminal's white"
    [[ $why == "0 "* ]]
}

# black_at_right SEEN W H BORDER: true when the window's right sixth, above its last two cell
# rows, is black: the whole screen fits left of it.
black_at_right() {
    local band=$(($2 / 6))
    why=$(convert "$1" -crop "${band}x$(($3 / 2))+$(($2 - band - $4))+$4" +repage -format '%[fx:maxima]' info:)
    [ "$why" = 0 ] || { why="not black at the right: the picture is cut there (maxima $why)"; return 1; }
}

# run_terminal NAME CLASS BORDER CHECK PROTOCOL COMMAND...: the terminal (X class CLASS, BORDER
# pixels of its own around its cells; COMMAND ends with the option that names the program to
# run, if it takes one) running the viewer in the demo folder with MORVEL_TERMINAL=PROTOCOL;
# types 15 Return and waits until CHECK (a function of the screenshot, its size and the
# border) holds once the window has settled on the picture.
run_terminal() {
    local name=$1 class=$2 border=$3 check=$4 protocol=$5
    shift 5
    WT_CONTEXT="$name"
    rm -f "$WT_WORK/viewer.pid"
    # In a UTF-8 locale, as a user's terminal is: xterm in the C locale shows the symbols'
    # UTF-8 as Latin-1.
    (cd "$WT_WORK/demo" && LC_ALL=C.UTF-8 exec "$@" sh -c "echo \$\$ >'$WT_WORK/viewer.pid'; \
exec env MORVEL_DISPLAY=terminal MORVEL_TERMINAL=$protocol '$WT_VIEWER' 2>'$WT_WORK/stderr'") \
        >/dev/null 2>&1 &
    TERM_PID=$!
    local deadline=$((SECONDS + WT_START_SECONDS)) window=""
    until [ -s "$WT_WORK/viewer.pid" ] && window=$(timeout 5 xdotool search --onlyvisible \
        --pid "$TERM_PID" --class "$class" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
        wt_before "$deadline" || wt_fail "$name: no terminal window within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
    WT_WINDOW=$window
    WT_VIEWER_PID=$(cat "$WT_WORK/viewer.pid")
    # The shape prompt is written once the viewer has set the terminal up: keys from then on.
    timeout 5 xdotool windowfocus --sync "$WT_WINDOW" >/dev/null 2>&1 || wt_fail "$name: no focus"
    wt_keys 12 1 5 Return
    local size w h why="no steady picture" seen=$WT_WORK/seen.png
    deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while :; do
        wt_before "$deadline" || wt_fail "$name: $why; see $seen"
        sleep "$WT_POLL"
        wt_settled "$seen" || continue
        size=$(identify -format '%wx%h' "$seen") || continue
        w=${size%x*} h=${size#*x}
        # The picture is there: its first pixel is not the terminal's white.
        [ "$(convert "$seen" -crop "1x1+$border+$border" -format '%[hex:p{0,0}]' info:)" != FFFFFF ] ||
            continue
        "$check" "$seen" "$w" "$h" "$border" && break
    done
    wt_keys 12 Escape
    wait_viewer_gone "$name: Escape"
    wt_end "$TERM_PID"
    TERM_PID=""
    wt_note "ok $name ($check) in ${w}x$h"
}

# wait_viewer_gone WHAT: waits until the viewer (no child of this script: the terminal's) is
# gone after WHAT.
wait_viewer_gone() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    while kill -0 "$WT_VIEWER_PID" 2>/dev/null; do
        wt_before "$deadline" || wt_fail "morvel still runs $WT_START_SECONDS s after $1"
        sleep "$WT_POLL"
    done
    WT_VIEWER_PID=""
}

for geometry in 120x40 100x30 90x50; do
    run_terminal "mlterm-$geometry" mlterm 2 no_white sixel mlterm --sb=false -bg white -fg black \
        -g "$geometry" -e
done
for geometry in 120x45 100x35; do
    run_terminal "xterm-$geometry" xterm 3 no_white sixel xterm -ti vt340 -bg white -fg black \
        -geometry "$geometry" -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*decTerminalID: vt340' -e
done
run_terminal xterm-small xterm 3 black_at_right sixel xterm -ti vt340 -geometry 40x12 \
    -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*decTerminalID: vt340' -e
LIBGL_ALWAYS_SOFTWARE=1 XDG_CONFIG_HOME=$WT_WORK/kitty-config XDG_CACHE_HOME=$WT_WORK/kitty-cache \
    run_terminal kitty-small kitty 0 black_at_right kitty kitty --config NONE \
    -o linux_display_server=x11 -o window_padding_width=0 -o remember_window_size=no \
    -o initial_window_width=300 -o initial_window_height=180 -o cursor_blink_interval=0
WT_CONTEXT=""
wt_note "light terminals show nothing of their background, a small one the whole screen"
