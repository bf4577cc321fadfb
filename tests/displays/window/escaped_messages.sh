#!/usr/bin/env bash
# The real viewer's messages on stderr quote environment values and SDL's errors with every
# terminal control escaped: MORVEL_DISPLAY and SDL_VIDEODRIVER (whose name SDL repeats) without
# a display; MORVEL_SCALE and MORVEL_ASPECT in a window on a private Xvfb. Each line is
# compared byte for byte.
#
#   tests/displays/window/escaped_messages.sh BUILD_DIR
set -u
# shellcheck source=tests/displays/window/lib.sh
. "$(dirname "$0")/lib.sh"
wt_init escaped_messages "${1:-}"
wt_demo_data
unset MORVEL_DISPLAY

# wt_has_line WHAT LINE: the viewer's stderr holds LINE (given with the escapes as printf %b
# reads them: \\x1b for the four characters \x1b) as a whole line, and no control character
# but line breaks.
wt_has_line() {
    printf '%b' "$2" >"$WT_WORK/line"
    grep -qxFf "$WT_WORK/line" "$WT_WORK/stderr" ||
        wt_fail "$1: no line $(cat "$WT_WORK/line") in: $(cat -v "$WT_WORK/stderr")"
    if tr -d '\n' <"$WT_WORK/stderr" | grep -q '[[:cntrl:]]'; then
        wt_fail "$1: a control character on stderr: $(cat -v "$WT_WORK/stderr")"
    fi
}

# 1. No display: the values are quoted in the reasons the viewer gives before it ends.
# without_display SETTING: the viewer with that setting and no display to open a window on.
without_display() {
    (cd "$WT_WORK/demo" && env -u DISPLAY -u WAYLAND_DISPLAY "$1" timeout 20 "$WT_VIEWER" \
        >"$WT_WORK/stdout" 2>"$WT_WORK/stderr" </dev/null)
}
without_display SDL_VIDEODRIVER=$'x\e[2J\xc2\x9b'
wt_has_line "SDL_VIDEODRIVER" 'SDL: x\\x1b[2J\\xc2\\x9b not available'
without_display MORVEL_DISPLAY=$'\e]0;T\a'
wt_has_line "MORVEL_DISPLAY" \
    'morvel: MORVEL_DISPLAY=\\x1b]0;T\\x07 is neither window nor terminal; choosing the display'

# 2. A window: the settings are read when it opens.
wt_start_x 800x600
wt_start_viewer "$WT_WORK/demo" "MORVEL_SCALE=9"$'\e]0;T\a'" MORVEL_ASPECT="$'\e[2J'
wt_keys 40 0 Return
wt_quit
scale=$(grep -o 'is not a whole number from 1 to [0-9]*' "$WT_WORK/stderr")
wt_has_line "MORVEL_SCALE" "morvel: MORVEL_SCALE=9\\\\x1b]0;T\\\\x07 $scale; using the default scale"
wt_has_line "MORVEL_ASPECT" 'morvel: MORVEL_ASPECT=\\x1b[2J is neither 4:3 nor 1:1; showing square pixels'
wt_note "ok"
