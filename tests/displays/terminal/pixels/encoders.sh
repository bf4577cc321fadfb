#!/bin/bash
# The picture encoders in real terminals: the in-memory screen after a key script, written
# by morvel-term-picture as sixel into xterm (a VT340 with 256 colour registers) and as kitty
# graphics into kitty, both in a private Xvfb; a screenshot must show every pixel of the
# picture at its whole scale. kitty shows the exact colours; xterm each component within 2
# of it (sixel colours are whole percents, 2.55 levels apart, and xterm truncates when it
# turns them back into 8 bits).
#
#   tests/displays/terminal/pixels/encoders.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/pixels/lib.sh
. "$here/lib.sh"

px_init terminal_encoders "${1:-}"
wt_start_x 1280x1024
wt_demo_data

# run_case TERMINAL PROTOCOL SCALE TOLERANCE "KEYS" [ARGS...]
run_case() {
    local terminal=$1 protocol=$2 scale=$3 tolerance=$4 keys=$5
    shift 5
    local name="$terminal-$protocol-$scale-${keys// /_}"
    WT_CONTEXT="$name"
    px_expect "$WT_WORK/expected.ppm" "$WT_WORK/demo" "$keys" "$@"
    px_start "$terminal" "$WT_WORK" "'$PX_PICTURE' $protocol $scale '$WT_WORK/expected.ppm'"
    px_match "$name" "$WT_WORK/expected.ppm" "$scale" "$tolerance"
    [ "$(cat "$WT_WORK/status" 2>/dev/null)" = 0 ] || wt_fail "$name: morvel-term-picture failed"
    px_stop
    wt_note "ok $name"
}

run_case xterm sixel 2 2 "1 5 Return plus plus"
run_case xterm sixel 1 2 "1 7 Return" -svga
run_case xterm sixel 3 2 "1 3 Return F1"
run_case kitty kitty 2 0 "1 5 Return plus plus"
run_case kitty kitty 1 0 "1 7 Return" -svga
run_case kitty kitty 3 0 "1 3 Return F1"
wt_note "xterm and kitty showed every pixel of every picture"
