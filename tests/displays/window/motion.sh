#!/bin/bash
# Frames in motion in the real window: "A" on demo shapes whose frames have hot spots in many
# places. Every screenshot taken while the frames play must be exactly the in-memory screen
# after "A" and some number of the motion's steps; more than one of them must be seen (the
# frames do move); "A" again stops the motion on one of the pictures morvel-memshot gives for
# a stop after a number of steps, and Escape then ends the viewer with status 0. Faster ("]")
# and transposed ("R") runs too. A screenshot never holds a frame half drawn, however loaded
# the machine: the window is only ever given whole frames (one present at each key wait, a
# single image request to the X server), and the screenshot is one request too. Until the
# second "a" is read (which may be well after it was typed), pictures of the motion may still
# come; each must be one of them.
#
#   tests/displays/window/motion.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/lib.sh"

wt_init window_motion "${1:-}"
wt_start_x 1024x768
wt_data
demo=$WT_WORK/demo

# run_motion NAME SHAPE FRAMES KEYS...: plays SHAPE (FRAMES frames) after KEYS and checks it.
run_motion() {
    local name=$1 frames=$3 seen
    shift
    wt_motion_prepare "$demo" "$@"
    wt_start_viewer "$demo" MORVEL_SCALE=1
    # shellcheck disable=SC2086 # the keys are words on purpose
    wt_keys 12 $WT_MOTION_KEYS a
    seen=$(wt_motion_sample "$name" wt_shot "$WT_MOTION_PLAYING" 24) || exit 1
    wt_keys 12 a
    wt_motion_stopped "$name" wt_shot
    wt_keys 12 Escape
    wt_wait_exit "the motion's Escape"
    wt_note "ok $name: $seen of the $frames pictures seen, stopped on one"
}

run_motion walker 4 8
run_motion faster-orbit 10 12 bracketright bracketright bracketright
run_motion rotated 4 8 r
WT_CONTEXT=""
wt_note "the window showed the in-memory screen at every step of the motion"
