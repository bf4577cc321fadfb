#!/bin/bash
# The real viewer in real terminals, compared pixel for pixel with the in-memory screen: for
# each key script below it runs BUILD/morvel with MORVEL_DISPLAY=terminal in xterm (a VT340
# with 256 colour registers: sixel, the viewer's own choice there) and in kitty (its graphics
# protocol), both in a private Xvfb; types the keys with xdotool; waits until a screenshot
# shows every pixel of the expected picture at its whole scale (kitty exactly, xterm each
# component within 2: sixel colours are whole percents); then the end keys must end the
# viewer with status 0.
#
#   tests/displays/terminal/pixels/viewer.sh BUILD_DIR [DOCS_DIR]
#
# With DOCS_DIR, the first picture of each terminal is kept there as terminal-kitty.png and
# terminal-xterm-sixel.png (the README's screenshots).
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/pixels/lib.sh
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
    px_wait_exit "$case_name"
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

# A VT340 of 16 colour registers whose sixel pictures may be at most 700 x 700 pixels: the
# viewer asks (XTSMGRAPHICS) and fits the picture to both, at scale 2 instead of 3, in the 16
# most frequent colours with every other pixel the nearest of them. What the encoder writes
# for 16 registers at scale 2, shown by the same xterm, is the picture expected.
case ${PX_TERMINALS:-xterm} in *xterm*)
    PX_XTERM_REGISTERS=16
    PX_XTERM_GRAPHIC_SIZE=700x700
    name=xterm-16-registers
    WT_CONTEXT=$name
    px_expect "$WT_WORK/expected.ppm" "$WT_WORK/demo" "1 5 Return plus plus"
    px_start xterm "$WT_WORK" "'$PX_PICTURE' sixel 2 '$WT_WORK/expected.ppm' 16"
    # Once the picture is written, the screenshot of it that two looks in a row agree on.
    deadline=$((SECONDS + WT_SETTLE_SECONDS))
    last=""
    while :; do
        wt_before "$deadline" || wt_fail "$name: the 16-colour picture never settled"
        sleep "$WT_POLL"
        [ -s "$WT_WORK/status" ] && px_shot "$WT_WORK/shot.ppm" &&
            convert "$WT_WORK/shot.ppm" -crop 640x400+0+0 +repage "$WT_WORK/reduced.ppm" || continue
        now=$(md5sum <"$WT_WORK/reduced.ppm")
        [ "$now" = "$last" ] && break
        last=$now
    done
    px_stop
    "$PX_MATCH" "$WT_WORK/expected.ppm" "$WT_WORK/reduced.ppm" 2 2 >/dev/null &&
        wt_fail "$name: the 16-colour picture shows all the colours of the screen"
    rm -f "$WT_WORK/viewer.pid"
    px_start xterm "$WT_WORK/demo" "sh -c 'echo \$\$ >\"$WT_WORK/viewer.pid\"; \
exec env -u MORVEL_TERMINAL MORVEL_DISPLAY=terminal \"$WT_VIEWER\" 2>\"$WT_WORK/stderr\"'"
    px_wait_raw "$name"
    wt_keys 12 1 5 Return plus plus
    px_match "$name" "$WT_WORK/reduced.ppm" 1 0
    wt_keys 12 Escape
    px_wait_exit "$name"
    px_stop
    wt_note "ok $name"
    ;;
esac
wt_note "xterm (sixel) and kitty showed every pixel of every picture the in-memory screen showed"
