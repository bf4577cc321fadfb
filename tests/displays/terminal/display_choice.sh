#!/bin/bash
# Which display the real viewer takes: a window when one can be opened, even from a terminal;
# without a desktop the terminal when standard input and output are one (a tmux pane), else
# the usual message with status 1, as before; and what MORVEL_DISPLAY forces: the named
# display only, its reason on stderr when it can't start, a bad value reported.
#
#   tests/displays/terminal/display_choice.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_display_choice "${1:-}"
wt_demo_data
MESSAGE="Couldn't detect a VGA card. This program requires a VGA card."

# piped [-?] SETTINGS...: the viewer with its input and output not a terminal, without a desktop;
# sets status, and out and err to what it printed.
piped() {
    local option=()
    [ "${1:-}" = "-?" ] && option=("$1") && shift
    (cd "$WT_WORK/demo" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$@" timeout 20 "$WT_VIEWER" "${option[@]}") \
        </dev/null >"$WT_WORK/out" 2>"$WT_WORK/err"
    status=$?
    out=$(cat "$WT_WORK/out")
    err=$(cat "$WT_WORK/err")
}

# Without a desktop and a terminal no library is asked for a window, so nothing but the
# viewer's own reason is on stderr; "-?" too ends at the detection.
for option in "" "-?"; do
    piped ${option:+"$option"}
    [ "$status" = 1 ] && [ "$out" = "$MESSAGE" ] ||
        wt_fail "a pipe without a desktop ($option): status $status, printed \"$out\" (stderr: $err)"
    [ "$err" = "no window: DISPLAY and WAYLAND_DISPLAY are not set; terminal: standard input and output are not both a terminal" ] ||
        wt_fail "a pipe without a desktop ($option): stderr \"$err\""
done
piped MORVEL_DISPLAY=terminal
[ "$status" = 1 ] && [ "$out" = "$MESSAGE" ] && grep -q '^terminal: .*not both a terminal' <<<"$err" ||
    wt_fail "MORVEL_DISPLAY=terminal on a pipe: status $status, printed \"$out\", stderr \"$err\""
piped MORVEL_DISPLAY=screen
[ "$status" = 1 ] && grep -q 'MORVEL_DISPLAY=screen is neither window nor terminal' <<<"$err" ||
    wt_fail "a bad MORVEL_DISPLAY: status $status, stderr \"$err\""
wt_note "ok on a pipe"

# In a terminal: the terminal by default and by name; a window by name can't start.
tt_start 80 24 "$WT_WORK/demo" MORVEL_DISPLAY=window
tt_wait_end "MORVEL_DISPLAY=window without a desktop" 1
tt_text | grep -qF "$MESSAGE" || wt_fail "MORVEL_DISPLAY=window: no message; the pane shows: $(tt_text)"
tt_text | grep -q '^SDL: ' || wt_fail "MORVEL_DISPLAY=window: no reason from SDL; the pane shows: $(tt_text)"
for settings in "" MORVEL_DISPLAY=terminal MORVEL_DISPLAY=screen; do
    tt_start 80 24 "$WT_WORK/demo" "$settings"
    tt_wait_screen "in a terminal with \"$settings\""
    tt_wait_text "Enter shape number" "in a terminal with \"$settings\""
    tt_keys 0 Return Escape
    tt_wait_end "Escape in a terminal with \"$settings\"" 0
done
wt_note "ok in a terminal"

# --- with a desktop: the window, unless the terminal is asked for ------------------------------
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || wt_fail "Xvfb and xdotool are needed"
wt_start_x 800x600
# SDL and its video drivers keep allocations to the end, which the leak checker of a
# sanitizer build would report as the viewer's (the window tests leave that run for this).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
tt_start 80 24 "$WT_WORK/demo" "DISPLAY=$DISPLAY"
deadline=$((SECONDS + WT_START_SECONDS))
until timeout 5 xdotool search --onlyvisible --name '^morvel$' >/dev/null 2>&1; do
    wt_before "$deadline" || wt_fail "started from a terminal with a desktop: no window"
    sleep "$WT_POLL"
done
[ "$(tt display-message -p -t morvel '#{alternate_on}')" = 0 ] ||
    wt_fail "with a window open the terminal went to the alternate screen"
kill -TERM "$WT_VIEWER_PID"
tt_wait_end "SIGTERM to the window started from a terminal" 0
tt_start 80 24 "$WT_WORK/demo" "DISPLAY=$DISPLAY MORVEL_DISPLAY=terminal"
tt_wait_screen "MORVEL_DISPLAY=terminal with a desktop"
timeout 5 xdotool search --onlyvisible --name '^morvel$' >/dev/null 2>&1 &&
    wt_fail "MORVEL_DISPLAY=terminal opened a window"
tt_keys 0 Return Escape
tt_wait_end "Escape with MORVEL_DISPLAY=terminal and a desktop" 0
wt_note "ok with a desktop"
