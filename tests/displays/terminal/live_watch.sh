#!/bin/bash
# The terminal display follows its files with no key typed, as the window does: the palette
# file rewritten in place, then the archive replaced by a rename. After each change the pane
# must come to show exactly the in-memory screen of a run that saw the same keys and the same
# changes (morvel-memshot's "files:DIR"), and a key typed after the changes still works.
#
#   tests/displays/terminal/live_watch.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_live_watch "${1:-}"
WT_FIXTURES=$WT_BUILD/morvel-window-fixtures
wt_data
fixture=$WT_WORK/fixture
wt_live_data
live=$WT_WORK/live

history="1 5 Return" # the keys and changes so far, for morvel-memshot
expected() {
    wt_live_expect "$history"
}
# changed WHAT FILE...: the live folder's FILEs were just changed; the pane must show it.
changed() {
    local what=$1
    shift
    wt_live_stage "$@"
    history="$history $WT_LIVE_FILES"
    expected
    tt_match "$what" "$WT_WORK/expected.png" 320 200
    wt_note "ok $what"
}

WT_CONTEXT="start on the demo data set, shape 15"
tt_start 320 100 "$live" ""
tt_wait_screen start
tt_keys 1 5 Return
expected
tt_match start "$WT_WORK/expected.png" 320 200

WT_CONTEXT="the palette file rewritten in place with the fixture's palettes"
cat "$fixture/palettes.flx" >"$live/palettes.flx" || wt_fail "rewrite failed"
changed "palette rewritten in place" palettes.flx

WT_CONTEXT="the archive replaced by a rename with the fixture's"
cp "$fixture/shapes.vga" "$live/.new.vga" && mv "$live/.new.vga" "$live/shapes.vga" ||
    wt_fail "rename failed"
changed "archive replaced by a rename" shapes.vga

WT_CONTEXT="a key after the changes"
tt_keys Home
history="$history Home"
expected
tt_match "Home after the changes" "$WT_WORK/expected.png" 320 200
tt_keys Escape
tt_wait_end Escape 0
wt_note "ok a key after the changes"
