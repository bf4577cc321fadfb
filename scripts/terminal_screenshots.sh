#!/bin/bash
# Makes the README's pictures of the terminal display again: runs the real viewer in tmux
# panes on the demo data set, types the keys, reads each pane back with capture-pane -e and
# draws it cell by cell (block glyphs, and letters in the console font): shape 15, frame 2
# exactly, in a pane of 320 x 100 cells (first checked pixel for pixel against the
# in-memory screen), and shrunk in a pane of 100 x 30. Both pictures show the screen at
# 640 x 400 pixels (the exact one's cells 2 x 4, the shrunk one's 8 x 16), so that they can
# stand side by side.
#
#   scripts/terminal_screenshots.sh [BUILD_DIR]     # default: build (build it first)
#
# Writes docs/terminal-tmux-exact.png and docs/terminal-tmux.png. Needs tmux and
# ImageMagick (scripts/setup.sh installs them).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$root/tests/displays/terminal/tmux_lib.sh"
tt_init terminal_screenshots "${1:-$root/build}"
wt_demo_data

# shot COLUMNS ROWS CELL_WIDTH CELL_HEIGHT OUT: the pane as it is now, drawn into OUT.
shot() {
    tt capture-pane -p -e -N -t morvel >"$WT_WORK/capture.txt" || wt_fail "capture-pane failed"
    "$TT_TERMSHOT" --cells "$WT_WORK/capture.txt" "$1" "$2" "$WT_WORK/pane.ppm" "$3" "$4" ||
        wt_fail "morvel-termshot failed"
    # The PNG without the time of its making, so that the same picture gives the same file.
    convert "$WT_WORK/pane.ppm" -define png:exclude-chunks=date,time -strip "$5" ||
        wt_fail "could not write $5"
    wt_note "wrote $5"
}

names=$(wt_key_names type:15 Return plus plus) || exit 1
wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names"
tt_start 320 100 "$WT_WORK/demo" ""
tt_wait_screen "the exact picture"
tt_keys type:15 Return plus plus
tt_match exact "$WT_WORK/expected.png" 320 200
shot 320 100 2 4 "$root/docs/terminal-tmux-exact.png"
tt_keys Escape
tt_wait_end Escape 0

tt_start 100 30 "$WT_WORK/demo" ""
tt_wait_text "Enter shape number" "the prompt"
tt_keys type:15 Return plus plus
tt_wait_text "f:2/" "the status lines"
sleep 0.5
shot 100 30 8 16 "$root/docs/terminal-tmux.png"
tt_keys Escape
tt_wait_end Escape 0
