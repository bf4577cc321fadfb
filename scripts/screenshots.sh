#!/bin/bash
# Makes the pictures of the README again: runs the real viewer in a private Xvfb on the demo
# data set, types the keys of each picture, and keeps a screenshot of the window once it
# shows exactly what the in-memory screen holds after the same keys (the same check as the
# window tests). 320 x 200 pictures are taken at MORVEL_SCALE=2, 640 x 480 at 1.
#
#   scripts/screenshots.sh [BUILD_DIR]     # default: build (build it first)
#
# Writes docs/shape-status.png, docs/help.png, docs/rotated.png and docs/svga.png. Needs
# Xvfb, xdotool, x11-apps, x11-utils and ImageMagick (scripts/setup.sh installs them).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/window/lib.sh
. "$root/tests/window/lib.sh"

wt_init screenshots "${1:-$root/build}"
wt_start_x 1600x1200
wt_demo_data

# shot NAME SCALE "KEYS" [ARGS...]
shot() {
    local name=$1 scale=$2 keys=$3
    shift 3
    local out=$root/docs/$name.png
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" "$scale" "$keys" "$@"
    wt_start_viewer "$WT_WORK/demo" "MORVEL_SCALE=$scale" "$@"
    # shellcheck disable=SC2086 # the keys are words on purpose
    wt_keys 12 $keys
    wt_match "screenshot-$name" "$WT_WORK/expected.png"
    # The PNG without the time of its making, so that the same picture gives the same file.
    convert "$WT_WORK/seen.png" -define png:exclude-chunks=date,time -strip "$out" ||
        wt_fail "could not write $out"
    wt_keys 12 x Escape
    wt_wait_exit Escape
    wt_note "wrote $out"
}

mkdir -p "$root/docs"
shot shape-status 2 "1 5 Return plus plus"
shot help 2 "1 3 Return F1"
shot rotated 2 "1 4 Return R"
shot svga 1 "1 7 Return" -svga
