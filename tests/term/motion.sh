#!/bin/bash
# Frames in motion on a terminal (a tmux pane of one column per pixel and one row per two):
# every steady picture the pane shows while "A" plays demo shapes is exactly the in-memory
# screen after "A" and some number of the motion's steps, more than one of them is seen, and
# "A" again stops on one of the pictures of a stop. At the slowest speed ("[") a frame stays a
# second, so that two captures in a row catch it steady; a capture pair that differs caught a
# frame being written and is not counted.
#
#   tests/term/motion.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/term/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_motion "${1:-}"
wt_demo_data
demo=$WT_WORK/demo

# steady_shot OUT: the pane's picture when two captures in a row agree.
steady_shot() {
    tt_shot "$WT_WORK/first.ppm" 320 200 || return 1
    local first
    first=$(md5sum <"$WT_WORK/capture.txt")
    tt_shot "$1" 320 200 || return 1
    [ "$(md5sum <"$WT_WORK/capture.txt")" = "$first" ]
}

# run_motion NAME SHAPE FRAMES KEYS...: plays SHAPE (FRAMES frames) after KEYS and checks it.
run_motion() {
    local name=$1 frames=$3 seen
    shift
    wt_motion_prepare "$demo" "$@" bracketleft bracketleft bracketleft bracketleft bracketleft
    tt_start 320 100 "$demo" ""
    tt_wait_screen "$name"
    # shellcheck disable=SC2086 # the keys are words on purpose
    tt_keys $WT_MOTION_KEYS a
    seen=$(wt_motion_sample "$name" steady_shot "$WT_MOTION_PLAYING" 4) || exit 1
    tt_keys a
    steady_shot "$WT_WORK/stopped.ppm" || steady_shot "$WT_WORK/stopped.ppm" ||
        wt_fail "$name: the pane kept changing after the second a"
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    until grep -qx "$(wt_digest "$WT_WORK/stopped.ppm")" <<<"$WT_MOTION_STOPPED"; do
        wt_before "$deadline" || wt_fail "$name: after the second a the pane shows none of the pictures of a stop"
        sleep "$WT_POLL"
        steady_shot "$WT_WORK/stopped.ppm"
    done
    tt_keys Escape
    tt_wait_end Escape 0
    wt_note "ok $name: $seen of the $frames pictures seen, stopped on one"
}

run_motion walker 4 8
run_motion rotated 4 8 r
WT_CONTEXT=""
wt_note "the pane showed the in-memory screen at every steady step of the motion"
