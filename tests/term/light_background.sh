#!/bin/bash
# Terminals on a light theme (white background, black text) in a private Xvfb: the viewer in
# sixel on mlterm and on xterm as a VT340 at several window sizes. Once the picture and the
# status lines are shown, no pixel inside the terminal's window (its own border left out) is
# the terminal's own white: none around the picture, and no strip under it where the
# picture ends inside a row of character cells.
#
#   tests/term/light_background.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/window/lib.sh
. "$here/../window/lib.sh"

wt_init term_light_background "${1:-}"
command -v mlterm >/dev/null || wt_fail "mlterm is not installed (scripts/setup.sh)"
command -v xterm >/dev/null || wt_fail "xterm is not installed (scripts/setup.sh)"
wt_start_x 1280x1024
wt_demo_data
TERM_PID=""
trap 'wt_end "$TERM_PID"; wt_cleanup' EXIT

# run_terminal NAME CLASS BORDER COMMAND...: the terminal (X class CLASS, BORDER pixels of its
# own around its cells) running the viewer in the demo folder; types 15 Return and checks the
# window inside its border once it has settled on the picture.
run_terminal() {
    local name=$1 class=$2 border=$3
    shift 3
    WT_CONTEXT="$name"
    rm -f "$WT_WORK/viewer.pid"
    (cd "$WT_WORK/demo" && exec "$@" -e sh -c "echo \$\$ >'$WT_WORK/viewer.pid'; \
exec env MORVEL_DISPLAY=terminal MORVEL_TERMINAL=sixel '$WT_VIEWER' 2>'$WT_WORK/stderr'") \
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
    local size w h white=unknown seen=$WT_WORK/seen.png
    deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while :; do
        wt_before "$deadline" || wt_fail "$name: $white pixels of the terminal's white in its window; see $seen"
        sleep "$WT_POLL"
        wt_settled "$seen" || continue
        size=$(identify -format '%wx%h' "$seen") || continue
        w=${size%x*} h=${size#*x}
        # The picture is there: its first pixel is not the terminal's white.
        [ "$(convert "$seen" -crop "1x1+$border+$border" -format '%[hex:p{0,0}]' info:)" != FFFFFF ] ||
            continue
        white=$(convert "$seen" -crop "$((w - 2 * border))x$((h - 2 * border))+$border+$border" +repage \
            txt:- | grep -c '#FFFFFF')
        [ "$white" -eq 0 ] && break
    done
    wt_keys 12 Escape
    wait_viewer_gone "$name: Escape"
    wt_end "$TERM_PID"
    TERM_PID=""
    wt_note "ok $name: no pixel of the terminal's white in ${w}x$h"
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
    run_terminal "mlterm-$geometry" mlterm 2 mlterm --sb=false -bg white -fg black -g "$geometry"
done
for geometry in 120x45 100x35; do
    run_terminal "xterm-$geometry" xterm 3 xterm -ti vt340 -bg white -fg black -geometry "$geometry" \
        -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*decTerminalID: vt340'
done
WT_CONTEXT=""
wt_note "light terminals: nothing of their background shows in the viewer's screen"
