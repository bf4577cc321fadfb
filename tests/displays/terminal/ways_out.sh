#!/bin/bash
# Every way out of the terminal display gives the terminal back exactly: the modes (stty -g)
# as they were before the viewer started, the alternate screen left, the cursor shown. Runs
# the real viewer in a tmux pane and ends it by Escape, Ctrl+C, SIGTERM, SIGHUP, the key wait
# after a start-up failure, and crash signals (SIGSEGV, and SIGQUIT from Ctrl+\), which must
# still end it by the signal; then Ctrl+Z in a shell with job control, where the terminal is
# given back while the viewer is stopped and `fg` shows the picture again.
#
#   tests/displays/terminal/ways_out.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_ways_out "${1:-}"
wt_demo_data
mkdir -p "$WT_WORK/empty" || wt_fail "mkdir failed"
names=$(wt_key_names type:15 Return) || exit 1
wt_expect "$WT_WORK/expected.png" "$WT_WORK/demo" 1 "$names"

# browsing WHAT: the viewer started in a pane and showing shape 15, in raw mode.
browsing() {
    WT_CONTEXT=$1
    tt_start 320 100 "$WT_WORK/demo" ""
    tt_wait_screen "$1"
    tt_keys type:15 Return
    tt_match "$1" "$WT_WORK/expected.png" 320 200
}

# way WHAT STATUS BANNER COMMAND...: the run ended by COMMAND with exit status STATUS, the
# terminal as before; with BANNER yes the banner printed after.
way() {
    local what=$1 status=$2 banner=$3
    shift 3
    browsing "$what"
    "$@" || wt_fail "$what: could not do it"
    tt_wait_end "$what" "$status"
    [ "$banner" = yes ] && tt_banner "$what"
    [ "$banner" = no ] && tt_text | grep -q '^Varkand 7.x Shapes Viewer' &&
        [ "$status" != '0|143' ] && wt_fail "$what: a banner, as after a normal end"
    wt_note "ok $what"
}

signal() { kill -"$1" "$WT_VIEWER_PID"; }

# cpu_ticks PID: the processor time the process used so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}
# Waiting for a key sleeps in poll(): two seconds of waiting cost (next to) no processor time;
# a loop that looked for keys on a timer would use some of every tick.
idle_wait() {
    local before after
    before=$(cpu_ticks "$WT_VIEWER_PID") || return 1
    sleep 2
    after=$(cpu_ticks "$WT_VIEWER_PID") || return 1
    [ $((after - before)) -le 2 ] ||
        wt_fail "the viewer used $((after - before)) clock ticks in 2 s of waiting for a key"
    tt_keys Escape
}

way "Escape after waiting idle" 0 yes idle_wait
way Ctrl+C 0 yes tt send-keys -t morvel C-c
way SIGTERM 0 yes signal TERM
way SIGHUP 0 yes signal HUP
# A second SIGTERM that comes before the shutdown is done ends the run by the signal at once.
way "SIGTERM twice" '0|143' no eval 'signal TERM; signal TERM 2>/dev/null; true'
way SIGSEGV 139 no signal SEGV
way "Ctrl+\\ (SIGQUIT)" 131 no tt send-keys -t morvel 'C-\'

# --- the key wait after a start-up failure, on the normal screen ------------------------------
WT_CONTEXT="no archive"
tt_start 80 24 "$WT_WORK/empty" ""
tt_wait_text "Couldn't open shapes.vga file." "no archive"
tt_keys k
tt_wait_end "the key after \"Couldn't open shapes.vga file.\"" 1
tt_banner "the key after the start-up failure"
tt_text | grep -qx k && wt_fail "the key was echoed"
wt_note "ok the key wait after a start-up failure"

# --- Ctrl+Z and fg, in a shell with job control -----------------------------------------------
WT_CONTEXT="Ctrl+Z"
wt_kill_tmux "$TT_SOCKET"
rm -f "$WT_WORK/before" "$WT_WORK/after" "$WT_WORK/status"
tt new-session -d -s morvel -x 320 -y 100 "env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' bash --norc --noprofile -i" ||
    wt_fail "tmux did not start a shell"
# shell LINE: types LINE into the shell and Enter.
shell() {
    tt send-keys -t morvel -l "$1" && tt send-keys -t morvel Enter || wt_fail "could not type $1"
}
shell "cd $(printf %q "$WT_WORK/demo"); stty -g >../before"
shell "$(printf %q "$WT_VIEWER")"
WT_VIEWER_PID=$$ # the shell's child; tt_match only needs a live process to look at
tt_wait_screen "Ctrl+Z"
tt_keys type:15 Return
tt_match "before Ctrl+Z" "$WT_WORK/expected.png" 320 200
tt send-keys -t morvel C-z
deadline=$((SECONDS + WT_SETTLE_SECONDS))
until [ "$(tt display-message -p -t morvel '#{alternate_on} #{cursor_flag}')" = "0 1" ] &&
    tt_text | grep -q Stopped; do
    wt_before "$deadline" || wt_fail "Ctrl+Z: the terminal was not given back; the pane shows: $(tt_text | tail -n 5)"
    sleep "$WT_POLL"
done
tt send-keys -t morvel -l fg
tt send-keys -t morvel Enter
tt_wait_screen "fg"
tt_match "after fg" "$WT_WORK/expected.png" 320 200
tt_keys Right Escape
tt_wait_text "Varkand 7.x Shapes Viewer" "Escape after Ctrl+Z and fg"
shell 'echo $? >../status; stty -g >../after'
tt_wait_end "Escape after Ctrl+Z and fg" 0
tt_banner "Escape after Ctrl+Z and fg"
wt_note "ok Ctrl+Z and fg"

# --- through script(1): a terminal that never answers, and one that goes away ---------------
command -v script >/dev/null || wt_fail "script (util-linux) is not installed"
WT_CONTEXT="script"
mkfifo "$WT_WORK/keys" || wt_fail "mkfifo failed"
TT_PIDS=""
# start_in_script NAME ENV...: the viewer on the pty of script(1), its output in
# $WT_WORK/NAME.typescript, its keys from the fifo (held open on descriptor 5).
start_in_script() {
    local name=$1
    shift
    rm -f "$WT_WORK/pid"
    (
        cd "$WT_WORK/demo" &&
            exec env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX SHELL=/bin/sh "$@" script -q -e -f -c \
                "sh -c 'echo \$\$ >\"$WT_WORK/pid\"; exec \"$WT_VIEWER\"'" \
                "$WT_WORK/$name.typescript" <"$WT_WORK/keys" >/dev/null 2>&1
    ) &
    script_pid=$!
    TT_PIDS="$TT_PIDS $script_pid"
    exec 5>"$WT_WORK/keys"
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$WT_WORK/pid" ]; do
        wt_before "$deadline" || wt_fail "$name: the viewer did not start under script"
        sleep "$WT_POLL"
    done
}
# wait_typescript NAME PATTERN WHAT: waits until the typescript holds PATTERN (grep -P).
wait_typescript() {
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    until LC_ALL=C grep -qaP "$2" "$WT_WORK/$1.typescript" 2>/dev/null; do
        wt_before "$deadline" || wt_fail "$1: $3"
        sleep "$WT_POLL"
    done
}

# A terminal that claims kitty but answers no query: the queries cost their wait once, then
# the next protocol down (symbols) shows the picture.
start_in_script silent TERM=xterm-kitty KITTY_WINDOW_ID=1
wait_typescript silent '\x1b_Gi=31' "no kitty graphics query was sent"
printf '15\r' >&5
wait_typescript silent '\xe2\x96[\x80\x84]' "no half blocks: the picture did not come in symbols"
printf '\033' >&5
deadline=$((SECONDS + WT_START_SECONDS))
while kill -0 "$script_pid" 2>/dev/null; do
    wt_before "$deadline" || wt_fail "silent terminal: Escape did not end the run"
    sleep "$WT_POLL"
done
wait "$script_pid" || wt_fail "silent terminal: exit status $? after Escape"
exec 5>&-
grep -qa 'Varkand 7.x Shapes Viewer' "$WT_WORK/silent.typescript" || wt_fail "silent terminal: no banner"
wt_note "ok a terminal that never answers gets symbols"

# The terminal goes away (script ends, the pty closes): the viewer ends, without a hang. On
# the way, a terminal without 24-bit colour gets the 256-colour palette.
start_in_script gone TERM=xterm COLORTERM=
printf '15\r' >&5
wait_typescript gone '\xe2\x96[\x80\x84]' "no picture"
wait_typescript gone '\x1b\[(38|48);5;' "no 256-colour palette for TERM=xterm"
LC_ALL=C grep -qaP '\x1b\[(38|48);2;' "$WT_WORK/gone.typescript" &&
    wt_fail "24-bit colour sent to a terminal that did not say it takes it"
viewer_pid=$(cat "$WT_WORK/pid")
kill -KILL "$script_pid"
wait "$script_pid" 2>/dev/null
exec 5>&-
deadline=$((SECONDS + WT_START_SECONDS))
while kill -0 "$viewer_pid" 2>/dev/null; do
    wt_before "$deadline" || { kill -KILL "$viewer_pid"; wt_fail "the viewer still runs after its terminal went away"; }
    sleep "$WT_POLL"
done
wt_note "ok the viewer ends when its terminal goes away"
