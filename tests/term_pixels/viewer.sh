#!/bin/bash
# The real viewer in real terminals, compared pixel for pixel with the in-memory screen: for
# each key script below it runs BUILD/morvel with MORVEL_DISPLAY=terminal in xterm (a VT340
# with 256 colour registers: sixel, the viewer's own choice there) and in kitty (its graphics
# protocol), both in a private Xvfb; types the keys with xdotool; waits until a screenshot
# shows every pixel of the expected picture at its whole scale (kitty exactly, xterm each
# component within 2: sixel colours are whole percents); then the end keys must end the
# viewer with status 0.
#
#   tests/term_pixels/viewer.sh BUILD_DIR [DOCS_DIR]
#
# With DOCS_DIR, the first picture of each terminal is kept there as terminal-kitty.png and
# terminal-xterm-sixel.png (the README's screenshots).
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/term_pixels/lib.sh
. "$here/lib.sh"

px_init terminal_viewer "${1:-}"
docs=${2:-}
wt_start_x 1280x1024
wt_demo_data

# The window's pixel area (xterm's 6 x 13 cells; kitty is given the same size): 1080 x 676,
# where 320 x 200 fits at scale 3 and 640 x 480 at scale 1.
AUTO_SCALE_320=3
AUTO_SCALE_640=1

# name | MORVEL_SCALE (or auto) | viewer arguments | keys | keys that then end the run
CASES=(
    "status  | 2    | -     | 1 5 Return plus plus  | Escape"
    "help    | 2    | -     | 1 3 Return F1         | x Escape"
    "rotated | auto | -     | 1 4 Return R asterisk | Escape"
    "svga    | auto | -svga | 1 7 Return Right      | Escape"
)

# run_case TERMINAL TOLERANCE NAME SCALE ARGS KEYS END [SHOT]
run_case() {
    local terminal=$1 tolerance=$2 name=$3 scale=$4 args=$5 keys=$6 end=$7 shot=${8:-}
    local settings="MORVEL_DISPLAY=terminal"
    if [ "$scale" = auto ]; then
        scale=$AUTO_SCALE_320
        [ "$args" = -svga ] && scale=$AUTO_SCALE_640
    else
        settings="$settings MORVEL_SCALE=$scale"
    fi
    local case_name="$terminal-$name"
    WT_CONTEXT="$case_name: $settings, arguments $args, keys $keys"
    # shellcheck disable=SC2086 # arguments are words on purpose
    px_expect "$WT_WORK/expected.ppm" "$WT_WORK/demo" "$keys" $args
    # kitty is told its protocol: started afresh on software OpenGL on a busy machine it can
    # answer the graphics query later than the viewer waits for answers (150 ms), and the
    # viewer then rightly falls back to symbols. xterm is left to the viewer's own choice.
    local forced="-u MORVEL_TERMINAL"
    [ "$terminal" = kitty ] && forced="MORVEL_TERMINAL=kitty"
    rm -f "$WT_WORK/viewer.pid"
    px_start "$terminal" "$WT_WORK/demo" "sh -c 'echo \$\$ >\"$WT_WORK/viewer.pid\"; \
exec env $forced $settings \"$WT_VIEWER\" $args 2>\"$WT_WORK/stderr\"'"
    px_wait_raw "$case_name"
    # shellcheck disable=SC2086 # keys are words on purpose
    wt_keys 12 $keys
    px_match "$case_name" "$WT_WORK/expected.ppm" "$scale" "$tolerance"
    if [ -n "$shot" ]; then
        convert "$WT_WORK/seen.ppm" -crop "$((PX_COLUMNS * 6))x$((PX_ROWS * 13))+0+0" +repage \
            -define png:exclude-chunks=date,time -strip "$shot" || wt_fail "could not write $shot"
        wt_note "wrote $shot"
    fi
    # shellcheck disable=SC2086 # keys are words on purpose
    wt_keys 12 $end
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$WT_WORK/status" ]; do
        wt_before "$deadline" || wt_fail "$case_name: morvel still runs $WT_START_SECONDS s after $end"
        sleep "$WT_POLL"
    done
    [ "$(cat "$WT_WORK/status")" = 0 ] ||
        wt_fail "$case_name: morvel ended with status $(cat "$WT_WORK/status"): $(cat "$WT_WORK/stderr")"
    px_stop
    wt_note "ok $case_name"
}

for terminal in ${PX_TERMINALS:-xterm kitty}; do
    tolerance=0
    [ "$terminal" = xterm ] && tolerance=2
    first=yes
    for line in "${CASES[@]}"; do
        IFS='|' read -r name scale args keys end <<<"$line"
        args=$(wt_trim "$args")
        [ "$args" = - ] && args=""
        shot=""
        if [ -n "$docs" ] && [ "$first" = yes ]; then
            shot=$docs/terminal-$terminal.png
            [ "$terminal" = xterm ] && shot=$docs/terminal-xterm-sixel.png
        fi
        first=no
        run_case "$terminal" "$tolerance" "$(wt_trim "$name")" "$(wt_trim "$scale")" "$args" \
            "$(wt_trim "$keys")" "$(wt_trim "$end")" "$shot"
    done
done
wt_note "xterm (sixel) and kitty showed every pixel of every picture the in-memory screen showed"
