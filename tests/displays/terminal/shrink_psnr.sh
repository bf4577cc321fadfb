#!/bin/bash
# The shrunk symbols picture against the screen it stands for: the real viewer in a tmux pane
# smaller than one cell per pixel, the pane read back with capture-pane -e, each cell drawn
# as its block glyph in its two colours, and the PSNR of that against the in-memory screen
# after the same keys (status lines off, so that only the picture counts).
#
#   tests/displays/terminal/shrink_psnr.sh BUILD_DIR [--all] [--chafa]
#
# By default a few shapes are measured, each against its floor at 100 x 30 and at 200 x 60
# cells (half a dB or so under what it reached when the floors were set). --all measures
# every shape of the demo data set, and --chafa also chafa's half-block output (--symbols
# vhalf) on the same cells, printing a table of both with the margin of each (the run then
# fails where a shape is not at least 1 dB above chafa).
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
build=${1:-}
shift || true
all=0 chafa=0
while [ $# -gt 0 ]; do
    case $1 in
    --all) all=1 ;;
    --chafa) chafa=1 ;;
    *) echo "usage: $0 BUILD_DIR [--all] [--chafa]" >&2 && exit 2 ;;
    esac
    shift
done
tt_init term_shrink_psnr "$build"
[ "$chafa" = 0 ] || command -v chafa >/dev/null || wt_fail "chafa is not installed"
wt_demo_data
# shape:floor at 100 x 30:floor at 200 x 60, in dB. Shapes 0 and 12 are the hardest of the set.
shapes="0:20.2:23.9 12:20.3:25.1 15:26.7:31.5 33:30.7:39.6 64:37.2:47.5 90:38.0:43.8 123:36.4:40.0"
[ "$all" = 1 ] && shapes=$(seq 0 123 | sed 's/$/:0:0/')

# psnr_of CAPTURE COLUMNS ROWS STEP: the PSNR of a capture against the expected screen.
psnr_of() {
    "$TT_TERMSHOT" --psnr "$1" "$2" "$3" "$WT_WORK/expected.ppm" "$4" || wt_fail "morvel-termshot failed"
}

# The pane's capture once it has stopped changing and the status lines are gone.
settled_capture() {
    local last="" now deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while wt_before "$deadline"; do
        tt capture-pane -p -e -N -t morvel >"$WT_WORK/capture.txt" || wt_fail "capture-pane failed"
        if ! tt_text | grep -qE 'f:[0-9]|Enter shape'; then
            now=$(md5sum <"$WT_WORK/capture.txt")
            [ "$now" = "$last" ] && return 0
            last=$now
        fi
        sleep "$WT_POLL"
    done
    wt_fail "the pane never settled without the status lines: $(tt_text | tail -n 3)"
}

worst=99 worst_margin=99 failed=0 index=0
[ "$chafa" = 1 ] && printf '%-6s %-8s %8s %8s %8s\n' shape cells morvel chafa margin
for size in 100x30 200x60; do
    columns=${size%x*} rows=${size#*x}
    # The whole step that fits, as the viewer chooses it: 4 at 100 x 30, 2 at 200 x 60.
    step=1
    until [ $(((320 + step - 1) / step)) -le "$columns" ] &&
        [ $(((200 + 2 * step - 1) / (2 * step))) -le "$rows" ]; do
        step=$((step + 1))
    done
    index=$((index + 1))
    for entry in $shapes; do
        shape=${entry%%:*}
        floor=$(cut -d: -f$((index + 1)) <<<"$entry")
        WT_CONTEXT="shape $shape at $size"
        names=$(wt_key_names "type:$shape" Return space) || exit 1
        wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names"
        tt_start "$columns" "$rows" "$WT_WORK/demo" "COLORTERM=truecolor"
        tt_wait_screen "shape $shape"
        tt_keys "type:$shape" Return
        tt_wait_text "f:" "the status lines of shape $shape"
        tt_keys space
        settled_capture
        ours=$(psnr_of "$WT_WORK/capture.txt" "$columns" "$rows" "$step")
        tt_keys Escape
        tt_wait_end "Escape" 0
        awk -v a="$ours" -v b="$worst" 'BEGIN { exit !(a < b) }' && worst=$ours
        if awk -v a="$ours" -v f="$floor" 'BEGIN { exit !(a < f) }'; then
            echo "$WT_NAME: shape $shape at $size: $ours dB, below the floor of $floor dB" >&2
            failed=1
        fi
        [ "$chafa" = 1 ] || continue
        chafa --format symbols --symbols vhalf --colors full --dither none --stretch \
            --size "$(((320 + step - 1) / step))x$(((200 + 2 * step - 1) / (2 * step)))" \
            "$WT_WORK/expected.png" >"$WT_WORK/chafa.txt" || wt_fail "chafa failed"
        theirs=$(psnr_of "$WT_WORK/chafa.txt" "$columns" "$rows" "$step")
        margin=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a - b }')
        printf '%-6s %-8s %8s %8s %8s\n' "$shape" "$size" "$ours" "$theirs" "$margin"
        awk -v a="$margin" -v b="$worst_margin" 'BEGIN { exit !(a < b) }' && worst_margin=$margin
        if awk -v a="$margin" 'BEGIN { exit !(a < 1) }'; then
            echo "$WT_NAME: shape $shape at $size: only $margin dB above chafa" >&2
            failed=1
        fi
    done
done
wt_note "least PSNR $worst dB"
[ "$chafa" = 1 ] && wt_note "least margin over chafa $worst_margin dB"
[ "$failed" = 0 ] || wt_fail "the shrunk picture is below what it must reach"
wt_note "ok"
