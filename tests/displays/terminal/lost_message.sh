#!/bin/bash
# A message the viewer writes on its screen that the shape prompt then writes over (the palette
# loader's, in a folder without palettes.flx) still reaches the user in a tmux pane: on the
# pane's last row, below the picture, while the picture leaves that row free (from the prompt
# on, until a palette loads), and where it never could be shown there (a pane of one column
# per pixel, the picture on every row), as a line on the terminal's own screen once the viewer
# gave it back, before the banner. A message shown on the row is not told again. Last, kitty
# under Xvfb, the picture in its own protocol above the last text row, which tells the message
# (read with kitty's remote control, get-text).
#
#   tests/displays/terminal/lost_message.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_lost_message "${1:-}"
wt_demo_data
only=$WT_WORK/only        # the archive alone: palettes.flx can't be opened at start-up
nointro=$WT_WORK/nointro  # the archive and palettes.flx: "P" can't open intropal.dat
mkdir -p "$only" "$nointro" &&
    cp "$WT_WORK/demo/shapes.vga" "$only/" &&
    cp "$WT_WORK/demo/shapes.vga" "$WT_WORK/demo/palettes.flx" "$nointro/" || wt_fail "copy failed"
MAIN_LOST="Couldn't open palettes.flx palette."
INTRO_LOST="Couldn't open intropal.dat palette."

# last_row: the pane's last row as text, trailing blanks left out.
last_row() {
    local rows
    rows=$(tt display-message -p -t morvel '#{pane_height}') || return 1
    tt_text | sed -n "${rows}p" | sed 's/ *$//'
}

# wait_last_row TEXT WHAT: waits until the pane's last row reads TEXT ("" for a blank row).
wait_last_row() {
    local deadline=$((SECONDS + WT_SETTLE_SECONDS)) now
    until now=$(last_row) && [ "$now" = "$1" ]; do
        wt_before "$deadline" || wt_fail "$2: the last row reads \"$now\", not \"$1\""
        sleep "$WT_POLL"
    done
}

# end_and_told TEXT WHAT: Escape ends the viewer with status 0 and the banner; TEXT is then
# the line right above the banner on the terminal's own screen, or, when TEXT is "", no line
# of the screen tells a palette file that couldn't be opened.
end_and_told() {
    tt_keys Escape
    tt_wait_end "Escape ($2)" 0
    tt_banner "Escape ($2)"
    local above
    above=$(tt_text | grep -B1 '^Varkand 7.x Shapes Viewer' | head -n 1)
    if [ -n "$1" ]; then
        [ "$above" = "$1" ] || wt_fail "$2: above the banner \"$above\", not \"$1\""
    elif tt_text | grep -q "palette\.$"; then
        wt_fail "$2: told again after the viewer ended: $(tt_text | grep "palette\.$")"
    fi
}

WT_CONTEXT="a pane of 100 x 30: the shrunk picture leaves rows below it"
tt_start 100 30 "$only" ""
tt_wait_text "Enter shape number" "the prompt"
wait_last_row "$MAIN_LOST" "at the shape prompt"
tt_keys type:15 Return
tt_wait_text "f:0/3" "the status line as letters"
wait_last_row "$MAIN_LOST" "under the picture"
end_and_told "" "told on the row"
wt_note "ok on the last row of a pane of 100x30, not told again"

WT_CONTEXT="a pane of 320 x 100: the picture takes every row"
tt_start 320 100 "$only" ""
tt_wait_screen "every pixel"
tt_keys type:15 Return
end_and_told "$MAIN_LOST" "no row free"
wt_note "ok on the terminal once given back, at 320x100"

WT_CONTEXT="a pane of 320 x 100 made 100 x 30: the row is free from the resize on"
tt_start 320 100 "$only" ""
tt_wait_screen "every pixel"
tt_keys type:15 Return
tt resize-window -t morvel -x 100 -y 30 || wt_fail "tmux could not resize the window"
tt_wait_text "f:0/3" "the status line as letters after the resize"
wait_last_row "$MAIN_LOST" "after the resize"
end_and_told "" "told on the row after the resize"
wt_note "ok on the last row once a resize makes room"

WT_CONTEXT="intropal.dat missing: P's message, then a palette loaded"
tt_start 100 30 "$nointro" ""
tt_keys type:15 Return
tt_wait_text "f:0/3" "the status line as letters"
wait_last_row "" "with both palettes loaded"
tt_keys p
tt_wait_text "$INTRO_LOST" "P's message at the top"
tt_keys x
wait_last_row "$INTRO_LOST" "after P's key wait"
tt_keys asterisk
tt_wait_text "p:1/" "palette 1 in the status line"
wait_last_row "" "once a palette loaded"
end_and_told "" "the note gone"
wt_note "ok a palette loaded wipes the row"
WT_CONTEXT="kitty of 640 x 480 pixels: the picture in pixels above the last row"
command -v kitty >/dev/null || wt_fail "kitty is not installed (scripts/setup.sh)"
wt_start_x 1024x768
kitty_socket=$WT_WORK/kitty.sock
(cd "$only" && LIBGL_ALWAYS_SOFTWARE=1 XDG_CONFIG_HOME=$WT_WORK/kitty-config \
    XDG_CACHE_HOME=$WT_WORK/kitty-cache exec kitty --config NONE -o linux_display_server=x11 \
    -o allow_remote_control=yes --listen-on "unix:$kitty_socket" -o window_padding_width=0 \
    -o remember_window_size=no -o initial_window_width=640 -o initial_window_height=480 \
    sh -c "MORVEL_DISPLAY=terminal MORVEL_TERMINAL=kitty exec '$WT_VIEWER' 2>'$WT_WORK/stderr'") \
    >"$WT_WORK/kitty.log" 2>&1 &
kitty_pid=$!
TT_PIDS="${TT_PIDS:-} $kitty_pid"
# kitty_last_row: the last row of kitty's screen as text, trailing blanks left out.
kitty_last_row() {
    timeout 5 kitty @ --to "unix:$kitty_socket" get-text 2>/dev/null | tail -n 1 | sed 's/ *$//'
}
deadline=$((SECONDS + WT_START_SECONDS + WT_SETTLE_SECONDS))
until [ "$(kitty_last_row)" = "$MAIN_LOST" ]; do
    wt_before "$deadline" || wt_fail "kitty's last row reads \"$(kitty_last_row)\", not \"$MAIN_LOST\""
    sleep "$WT_POLL"
done
# In pixels the prompt is part of the picture: no text of kitty's.
! timeout 5 kitty @ --to "unix:$kitty_socket" get-text | grep -q "Enter shape number" ||
    wt_fail "kitty shows the prompt as letters: the screen is not in pixels"
timeout 5 kitty @ --to "unix:$kitty_socket" send-text '15\r\x1b' || wt_fail "kitty send-text failed"
deadline=$((SECONDS + WT_START_SECONDS))
while kill -0 "$kitty_pid" 2>/dev/null; do
    wt_before "$deadline" || wt_fail "the viewer in kitty did not end on Escape"
    sleep "$WT_POLL"
done
[ ! -s "$WT_WORK/stderr" ] || wt_fail "told again on standard error: $(cat "$WT_WORK/stderr")"
wt_note "ok on kitty's last row under the picture in pixels"
WT_CONTEXT=""
wt_note "messages written over reach the user below the picture or after the end"
