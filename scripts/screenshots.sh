#!/bin/bash
# Makes the pictures of the README again: runs the real viewer in a private Xvfb on the demo
# data set, types the keys of each picture, and keeps a screenshot of the window once it
# shows exactly what the in-memory screen holds after the same keys (the same check as the
# window tests). 320 x 200 pictures are taken at MORVEL_SCALE=2, 640 x 480 at 1.
#
#   scripts/screenshots.sh [BUILD_DIR]     # default: build (build it first)
#
# Writes docs/shape-status.png, docs/help.png, docs/rotated.png and docs/svga.png, and the
# round trip of the README: docs/pack-before.png, the open viewer on shape 15, and
# docs/pack-after.png, the same window with no key typed once the frame was exported, drawn
# on with ImageMagick and packed back over the archive. Needs Xvfb, xdotool, x11-apps,
# x11-utils and ImageMagick (scripts/setup.sh installs them).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$root/tests/displays/window/lib.sh"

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

# The round trip: export, edit, pack with --base over the open archive, seen without a key.
round_trip() {
    local tool=$WT_BUILD/morvel-tool live=$WT_WORK/live frames=$WT_WORK/frames
    mkdir -p "$live" "$WT_WORK/after" || wt_fail "mkdir failed"
    cp "$WT_WORK/demo/"* "$live/" || wt_fail "copy failed"
    wt_expect "$WT_WORK/expected.png" "$live" 2 "1 5 Return"
    wt_start_viewer "$live" "MORVEL_SCALE=2"
    wt_keys 12 1 5 Return
    wt_match screenshot-pack-before "$WT_WORK/expected.png"
    convert "$WT_WORK/seen.png" -define png:exclude-chunks=date,time -strip \
        "$root/docs/pack-before.png" || wt_fail "could not write docs/pack-before.png"
    "$tool" export "$live/shapes.vga" --out "$frames" --shapes 15 --frames 0 \
        --palette "$live/palettes.flx" >/dev/null || wt_fail "export failed"
    convert "$frames/shape00015_frame000.png" -fill 'rgb(252,252,252)' -stroke 'rgb(252,0,0)' \
        -strokewidth 3 -draw 'circle 120,70 120,100' "$frames/shape00015_frame000.png" ||
        wt_fail "the edit failed"
    "$tool" pack "$frames" --base "$live/shapes.vga" --out "$live/shapes.vga" --force \
        >/dev/null 2>&1 || wt_fail "pack failed"
    cp "$live/shapes.vga" "$WT_WORK/after/" || wt_fail "copy failed"
    (cd "$WT_WORK/demo" && rm -rf "$WT_WORK/mirror" && mkdir "$WT_WORK/mirror" &&
        cp ./* "$WT_WORK/mirror/") || wt_fail "copy failed"
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/mirror" 2 "1 5 Return files:$WT_WORK/after"
    wt_match screenshot-pack-after "$WT_WORK/expected.png"
    convert "$WT_WORK/seen.png" -define png:exclude-chunks=date,time -strip \
        "$root/docs/pack-after.png" || wt_fail "could not write docs/pack-after.png"
    wt_keys 12 Escape
    wt_wait_exit Escape
    wt_note "wrote docs/pack-before.png and docs/pack-after.png"
}
round_trip
