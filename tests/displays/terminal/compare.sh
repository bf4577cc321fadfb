#!/bin/bash
# The real viewer on a terminal (a tmux pane, without a desktop), compared pixel for pixel
# with the in-memory screen: for each key script below it runs BUILD/morvel in a pane of one
# column per pixel and one row per two pixels, types the keys with tmux send-keys, reads the
# pane back with capture-pane -e and compares every pixel its half blocks show with what
# morvel-memshot shows after the same keys. Then the end keys must end the viewer with status
# 0, the banner on the normal screen and the terminal's modes as they were. Last, the picture
# follows a resize, and on a terminal too small for the font the text is written as letters.
# Run from the folder above the demo data set, the viewer shows the same picture: the palette
# files beside the archive.
#
#   tests/displays/terminal/compare.sh BUILD_DIR [CASE_PATTERN]
#
# A failure keeps expected.png, seen.png, diff.png and capture.txt in BUILD_DIR/term-failures/.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_compare "${1:-}"
pattern=${2:-*}
wt_demo_data
mkdir -p "$WT_WORK/demo/more" && cp "$WT_WORK/demo/shapes.vga" "$WT_WORK/demo/more/other.vga" ||
    wt_fail "cannot copy the demo archive"

# name | viewer arguments | ahead or - | keys | keys that then end the run
CASES=(
    "startup    | -     | -     | 0 Return | Escape"
    "browse     | -     | -     | 0 Return Right Right Up plus asterisk | Escape"
    "steps      | -     | -     | type:7 Return Next Prior End Home Down Left minus slash | Escape"
    "finding    | -     | -     | type:12 Return period period comma equal | Escape"
    "backdrop   | -     | -     | type:15 Return C R space space P | Escape"
    "help       | -     | -     | 0 Return F1 | x Escape"
    "goto       | -     | -     | 0 Return G type:12 | Return Escape"
    "goto-typed | -     | -     | 0 Return G type:123 BackSpace Return | Escape"
    "load       | -     | -     | 0 Return L type:more/other.vga Return type:3 Return | Escape"
    "load-bad   | -     | -     | 0 Return L type:nope.vga Return | x Escape"
    "svga       | -svga | -     | type:14 Return Right | Escape"
    "ahead      | -     | ahead | type:20 Return Right Right Down End Left F1 x plus | Escape"
)

trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    s=${s%"${s##*[![:space:]]}"}
    printf '%s' "$s"
}

count=0
for line in "${CASES[@]}"; do
    IFS='|' read -r name args ahead keys end <<<"$line"
    name=$(trim "$name")
    args=$(trim "$args")
    ahead=$(trim "$ahead")
    # shellcheck disable=SC2254 # the pattern is a pattern on purpose
    case $name in $pattern) ;; *) continue ;; esac
    [ "$args" = - ] && args=""
    width=320
    height=200
    [ "$args" = -svga ] && width=640 height=480
    WT_CONTEXT="case $name: arguments $args, keys $keys"
    # shellcheck disable=SC2086 # keys and arguments are words on purpose
    names=$(wt_key_names $keys) || exit 1
    # shellcheck disable=SC2086
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names" $args
    # shellcheck disable=SC2086
    tt_start "$width" "$((height / 2))" "$WT_WORK/demo" "" $args
    tt_wait_screen "$name"
    [ "$ahead" = ahead ] && { kill -STOP "$WT_VIEWER_PID" || wt_fail "$name: can't stop morvel"; }
    # shellcheck disable=SC2086
    tt_keys $keys
    [ "$ahead" = ahead ] && { kill -CONT "$WT_VIEWER_PID" || wt_fail "$name: can't let morvel go on"; }
    tt_match "$name" "$WT_WORK/expected.png" "$width" "$height"
    # shellcheck disable=SC2086
    tt_keys $end
    tt_wait_end "$end" 0
    tt_banner "$end"
    count=$((count + 1))
    wt_note "ok $name"
done
# --- from another folder, the palettes beside the archive: the same picture as in its folder --
# shellcheck disable=SC2254 # the pattern is a pattern on purpose
case beside in $pattern)
    WT_CONTEXT="beside: -f demo/shapes.vga from the folder above, which has no palette files"
    names=$(wt_key_names type:15 Return plus plus) || exit 1
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names"
    tt_start 320 100 "$WT_WORK" "" -f demo/shapes.vga
    tt_wait_screen beside
    tt_keys type:15 Return plus plus
    tt_match beside "$WT_WORK/expected.png" 320 200
    tt_keys Escape
    tt_wait_end Escape 0
    count=$((count + 1))
    wt_note "ok beside"
    ;;
esac
# --- the status lines as letters on adjacent rows, also where the step doesn't divide a text
# row's 8 pixels (120 x 39 and 110 x 35: step 3) --------------------------------------------
# shellcheck disable=SC2254 # the pattern is a pattern on purpose
case adjacent in $pattern)
    for size in 120x39 110x35 100x30; do
        WT_CONTEXT="adjacent: a pane of $size"
        tt_start "${size%x*}" "${size#*x}" "$WT_WORK/demo" ""
        tt_wait_screen adjacent
        tt_keys type:15 Return
        tt_wait_text "f:0/3" "the frame status line at $size"
        shape_row=$(tt_text | grep -n '^0xF/0x7B' | cut -d: -f1)
        frame_row=$(tt_text | grep -n '^f:0/3' | cut -d: -f1)
        [ -n "$shape_row" ] && [ "$frame_row" = $((shape_row + 1)) ] ||
            wt_fail "at $size the status lines are on rows ${shape_row:-none} and $frame_row"
        tt_keys Escape
        tt_wait_end Escape 0
        wt_note "ok adjacent status lines at $size"
    done
    count=$((count + 1))
    ;;
esac
# shellcheck disable=SC2254 # the pattern is a pattern on purpose
case resize in $pattern) ;; *)
    [ "$count" -gt 0 ] || wt_fail "no case matches $pattern"
    exit 0
    ;;
esac
# --- a resize shows the picture again at once, at the new size ------------------------------
WT_CONTEXT="resize"
names=$(wt_key_names type:15 Return) || exit 1
wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names"
tt_start 200 60 "$WT_WORK/demo" ""
tt_wait_text "Enter shape number" "the prompt as letters at 200x60"
tt_keys type:15 Return
# At 200 x 60 the font can't be read: the status lines are letters.
tt_wait_text "f:0/" "the status line as letters at 200x60"
tt resize-window -t morvel -x 330 -y 110 || wt_fail "tmux could not resize the window"
tt_match resize-larger "$WT_WORK/expected.png" 320 200
# The rest of a larger terminal is black.
convert "$WT_WORK/expected.png" -background black -extent 330x220 "$WT_WORK/expected-wide.png" ||
    wt_fail "convert failed"
tt_match resize-black-around "$WT_WORK/expected-wide.png" 330 220
tt resize-window -t morvel -x 100 -y 30 || wt_fail "tmux could not resize the window"
tt_keys F1
tt_wait_text "F1, ?       This help screen" "the help screen as letters at 100x30"
tt_wait_text "Space       Toggle shape status on/off" "the help screen as letters at 100x30"
# Prompts with what is typed, and messages, as letters too.
tt_keys x G type:12
tt_wait_text "Enter shape number to display" "the G prompt as letters at 100x30"
deadline=$((SECONDS + WT_SETTLE_SECONDS))
until tt_text | grep -qE '^12( |$)'; do
    wt_before "$deadline" || wt_fail "the typed number is not shown as letters: $(tt_text | head -n 4)"
    sleep "$WT_POLL"
done
tt_keys Return L type:nope.vga Return
tt_wait_text "Couldn't load nope.vga" "the load message as letters at 100x30"
tt_keys x Escape
tt_wait_end "Escape after resizing" 0
tt_banner "Escape after resizing"
wt_note "ok resize"
