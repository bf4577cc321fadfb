#!/bin/bash
# Makes the README's picture of the terminal display again: runs the real viewer in a tmux
# pane of 100 x 30 cells on the demo data set, types the keys, reads the pane back with
# capture-pane -e and draws it cell by cell (half blocks, and letters in the console font).
#
#   scripts/terminal_screenshots.sh [BUILD_DIR]     # default: build (build it first)
#
# Writes docs/terminal-tmux.png. Needs tmux and ImageMagick (scripts/setup.sh installs them).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/term/tmux_lib.sh
. "$root/tests/term/tmux_lib.sh"
tt_init terminal_screenshots "${1:-$root/build}"
wt_demo_data

out=$root/docs/terminal-tmux.png
tt_start 100 30 "$WT_WORK/demo" ""
tt_wait_text "Enter shape number" "the prompt"
tt_keys type:15 Return plus plus
tt_wait_text "f:2/" "the status lines"
sleep 0.5
tt capture-pane -p -e -N -t morvel >"$WT_WORK/capture.txt" || wt_fail "capture-pane failed"
"$TT_TERMSHOT" --cells "$WT_WORK/capture.txt" 100 30 "$WT_WORK/pane.ppm" || wt_fail "morvel-termshot failed"
# The PNG without the time of its making, so that the same picture gives the same file.
convert "$WT_WORK/pane.ppm" -define png:exclude-chunks=date,time -strip "$out" ||
    wt_fail "could not write $out"
tt_keys Escape
tt_wait_end Escape 0
wt_note "wrote $out"
