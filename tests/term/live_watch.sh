#!/bin/bash
# The terminal display follows its files with no key typed, as the window does: the palette
# file rewritten in place, then the archive replaced by a rename. After each change the pane
# must come to show exactly the in-memory screen of a run that saw the same keys and the same
# changes (morvel-memshot's "files:DIR"), and a key typed after the changes still works.
#
#   tests/term/live_watch.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/term/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_live_watch "${1:-}"
WT_FIXTURES=$WT_BUILD/morvel-window-fixtures
wt_data
demo=$WT_WORK/demo
fixture=$WT_WORK/fixture
live=$WT_WORK/live
mkdir -p "$live" || wt_fail "mkdir failed"
cp "$demo/shapes.vga" "$demo/palettes.flx" "$demo/intropal.dat" "$live/" || wt_fail "copy failed"

history="1 5 Return" # the keys and changes so far, for morvel-memshot
stage=0
# expected: the in-memory screen after $history, run from the demo data set.
expected() {
    rm -rf "$WT_WORK/mirror" && mkdir "$WT_WORK/mirror" &&
        cp "$demo/shapes.vga" "$demo/palettes.flx" "$demo/intropal.dat" "$WT_WORK/mirror/" ||
        wt_fail "copy failed"
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/mirror" 1 "$history"
}
# changed WHAT FILE...: the live folder's FILEs were just changed; the pane must show it.
changed() {
    local what=$1 file
    shift
    stage=$((stage + 1))
    mkdir "$WT_WORK/stage$stage" || wt_fail "mkdir failed"
    for file in "$@"; do
        cp "$live/$file" "$WT_WORK/stage$stage/" || wt_fail "copy failed"
    done
    history="$history files:$WT_WORK/stage$stage"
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
