#!/bin/bash
# The window follows its files with no key typed: the palette file rewritten in place and
# replaced by a rename, morvel-tool pack replacing the open archive by a rename, and another
# program rewriting it in place with fewer shapes than the one shown (so the last is shown).
# Half a second after each change the window must show exactly the in-memory screen of a run
# that saw the same keys and the same changes (morvel-memshot's "files:DIR").
#
#   tests/displays/window/live_watch.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/lib.sh"

wt_init window_live_watch "${1:-}"
tool=$WT_BUILD/morvel-tool
[ -x "$tool" ] || wt_fail "$tool is not built"
wt_start_x 640x480
wt_data
demo=$WT_WORK/demo
fixture=$WT_WORK/fixture
wt_live_data
live=$WT_WORK/live
"$tool" export "$fixture/shapes.vga" --out "$WT_WORK/fixture-frames" \
    --palette "$fixture/palettes.flx" >/dev/null 2>&1 || wt_fail "export of the fixture failed"

history="1 5 Return" # the keys and changes so far, for morvel-memshot

# expected: the in-memory screen after $history, run from the demo data set.
expected() {
    wt_live_expect "$history"
}

# changed WHAT FILE...: the live folder's FILEs were just changed; half a second later the
# window must show what the in-memory screen shows after the same change.
changed() {
    local what=$1 why
    shift
    wt_live_stage "$@"
    sleep 0.5
    wt_shot "$WT_WORK/seen.png" || wt_fail "$what: no screenshot"
    history="$history $WT_LIVE_FILES"
    expected
    if why=$(wt_differs "$WT_WORK/seen.png" "$WT_WORK/expected.png"); then
        wt_match "$what" "$WT_WORK/expected.png"
        wt_fail "$what: the window showed the change later than 500 ms after it ($why at 500 ms)"
    fi
    wt_note "$what: shown within 500 ms"
}

WT_CONTEXT="start on the demo data set, shape 15"
wt_start_viewer "$live" "MORVEL_SCALE=1"
wt_keys 12 1 5 Return
expected
wt_match start "$WT_WORK/expected.png"

WT_CONTEXT="the palette file rewritten in place with the fixture's palettes"
cat "$fixture/palettes.flx" >"$live/palettes.flx" || wt_fail "rewrite failed"
changed "palette rewritten in place" palettes.flx

WT_CONTEXT="morvel-tool pack writes the fixture's frames over the open archive (a rename)"
"$tool" pack "$WT_WORK/fixture-frames" --out "$live/shapes.vga" --force >/dev/null 2>&1 ||
    wt_fail "pack failed"
changed "pack by rename" shapes.vga

WT_CONTEXT="End goes to the fixture's last shape; then the demo archive is written in place"
wt_keys 12 End
history="$history End"
expected
wt_match end-of-fixture "$WT_WORK/expected.png"
cat "$demo/shapes.vga" >"$live/shapes.vga" || wt_fail "rewrite failed"
changed "rewritten in place, shown shape gone" shapes.vga

WT_CONTEXT="the palette file replaced by a rename with the demo's again"
cp "$demo/palettes.flx" "$live/palettes.new" && mv "$live/palettes.new" "$live/palettes.flx" ||
    wt_fail "replace failed"
changed "palette replaced by rename" palettes.flx

WT_CONTEXT="Escape after the changes"
wt_quit
echo "window_live_watch: ok"
