#!/bin/bash
# Frames in motion on a terminal (a tmux pane of one column per pixel and one row per two):
# every picture the pane shows while "A" plays demo shapes is exactly the in-memory screen
# after "A" and some number of the motion's steps, more than one of them is seen, and "A"
# again stops on one of the pictures of a stop. The pane is read only while the viewer is
# quiet (tests/displays/terminal/quiet_capture.py: asleep in its key wait, every byte it wrote read by
# tmux, and not run while the pane was read), so that no read catches a frame half written,
# however loaded the machine; each such read must be one of the expected pictures.
#
#   tests/displays/terminal/motion.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_motion "${1:-}"
wt_demo_data
demo=$WT_WORK/demo

# quiet_shot OUT: the pane's picture, read while the viewer is quiet.
quiet_shot() {
    python3 "$here/quiet_capture.py" "$TT_SOCKET" "$WT_VIEWER_PID" "$WT_WORK/capture.txt" \
        "$WT_SETTLE_SECONDS" 2>"$WT_WORK/quiet.log"
    case $? in
    0) "$TT_TERMSHOT" "$WT_WORK/capture.txt" 320 100 320 200 "$1" 2>/dev/null ;;
    2) wt_fail "$(cat "$WT_WORK/quiet.log")" ;;
    *) return 1 ;;
    esac
}

# run_motion NAME SHAPE FRAMES KEYS...: plays SHAPE (FRAMES frames) after KEYS and checks it.
run_motion() {
    local name=$1 frames=$3 seen
    shift
    wt_motion_prepare "$demo" "$@"
    tt_start 320 100 "$demo" ""
    tt_wait_screen "$name"
    # shellcheck disable=SC2086 # the keys are words on purpose
    tt_keys $WT_MOTION_KEYS a
    seen=$(wt_motion_sample "$name" quiet_shot "$WT_MOTION_PLAYING" 8) || exit 1
    tt_keys a
    wt_motion_stopped "$name" quiet_shot
    tt_keys Escape
    tt_wait_end Escape 0
    wt_note "ok $name: $seen of the $frames pictures seen, stopped on one"
}

run_motion walker 4 8
run_motion faster-orbit 10 12 bracketright bracketright bracketright
run_motion rotated 4 8 r
WT_CONTEXT=""
wt_note "the pane showed the in-memory screen at every quiet moment of the motion"
