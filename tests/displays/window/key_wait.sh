#!/bin/bash
# The text mode of both displays that read the terminal, through the real viewer: the window
# display before any window opens (a desktop is there, Xvfb) and the terminal display before
# any picture (none), each case run on both, which must behave alike:
#
# - the key wait after "Couldn't open shapes.vga file." in a tmux pane whose modes have
#   ISTRIP set: the terminal in the same raw mode on both (stty -g equal, ISTRIP, ICRNL and
#   IXON off, ISIG on), a table of keys (escape sequences, UTF-8, a lone Esc) each ending the
#   wait at once, unechoed, with status 1, the banner, and the modes as before;
# - Ctrl+Z at that wait in an orphaned process group (the viewer is the pane's own command):
#   nothing stops, raw mode is taken again, and the next key ends the wait;
# - a terminal that stops reading (the pty of script(1), whose output nobody reads) while the text
#   mode writes messages: SIGTERM, once or three times, ends the run within 3 s with the
#   terminal's modes back.
#
#   tests/displays/window/key_wait.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/../terminal/tmux_lib.sh"
tt_init window_key_wait "${1:-}"
command -v script >/dev/null || wt_fail "script (util-linux) is not installed"
wt_start_x 800x600
wt_demo_data
mkdir -p "$WT_WORK/empty" || wt_fail "mkdir failed"
MESSAGE="Couldn't open shapes.vga file."

# settings_of DISPLAY: the viewer's environment for that display ("window": the desktop of
# Xvfb, "terminal": none).
settings_of() {
    case $1 in
    window) echo "DISPLAY=$DISPLAY MORVEL_DISPLAY=window" ;;
    terminal) echo "MORVEL_DISPLAY=terminal" ;;
    esac
}

# pane_modes FORMAT: the pane terminal's modes, stty -a (on one line) or -g.
pane_modes() {
    stty "$1" -F "$(tt display-message -p -t morvel '#{pane_tty}')" | tr '\n' ' '
}

# wait_raw WHAT: waits until the viewer reads unechoed, out of line mode.
wait_raw() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [[ " $(pane_modes -a) " == *" -icanon "* ]]; do
        wt_before "$deadline" || wt_fail "$1: the terminal never left line mode"
        sleep "$WT_POLL"
    done
}

# key_wait DISPLAY WHAT STOP KEY...: the key wait on DISPLAY, the pane's terminal with ISTRIP
# set; with STOP "stop" Ctrl+Z comes first. KEY... are tmux send-keys words. The raw modes
# seen during the wait go to $WT_WORK/raw.DISPLAY (each case's must be the same).
key_wait() {
    local display=$1 what=$2 stop=$3 modes
    shift 3
    WT_CONTEXT="$display, $what"
    TT_STTY=istrip tt_start 80 24 "$WT_WORK/empty" "$(settings_of "$display")"
    tt_wait_text "$MESSAGE" "$WT_CONTEXT"
    wait_raw "$WT_CONTEXT"
    modes=$(pane_modes -a)
    for flag in -icanon -echo -iexten -icrnl -inlcr -igncr -istrip -ixon isig 'min = 1' 'time = 0'; do
        [[ " $modes " == *[\ \;]"$flag"[\ \;]* ]] ||
            wt_fail "$WT_CONTEXT: raw mode without $flag at the key wait: $modes"
    done
    pane_modes -g >"$WT_WORK/raw.now"
    if [ -f "$WT_WORK/raw.$display" ]; then
        cmp -s "$WT_WORK/raw.now" "$WT_WORK/raw.$display" ||
            wt_fail "$WT_CONTEXT: raw mode $(cat "$WT_WORK/raw.now"), in an earlier case $(cat "$WT_WORK/raw.$display")"
    else
        mv "$WT_WORK/raw.now" "$WT_WORK/raw.$display"
    fi
    if [ "$stop" = stop ]; then
        wt_wait_in_poll "$WT_VIEWER_PID" "$WT_CONTEXT"
        local sleeps
        sleeps=$(wt_sleeps "$WT_VIEWER_PID")
        tt send-keys -t morvel C-z || wt_fail "tmux send-keys failed"
        wt_wait_woken "$WT_VIEWER_PID" "$sleeps" "$WT_CONTEXT: Ctrl+Z"
        grep -q '^State:[[:space:]]*T' "/proc/$WT_VIEWER_PID/status" && wt_fail "$WT_CONTEXT: the viewer stopped"
        modes=" $(pane_modes -a) "
        [[ "$modes" == *" -icanon "* && "$modes" == *" -echo "* ]] ||
            wt_fail "$WT_CONTEXT: after Ctrl+Z the terminal is not raw again: $(pane_modes -a)"
    fi
    tt send-keys -t morvel "$@" || wt_fail "tmux send-keys failed"
    tt_wait_end "$WT_CONTEXT" 1
    tt_banner "$WT_CONTEXT"
    # Unechoed: the line after the message is the banner's.
    tt_text | grep -A1 -xF "$MESSAGE" | sed -n 2p | grep -q '^Varkand 7.x Shapes Viewer' ||
        wt_fail "$WT_CONTEXT: the key was echoed or more was written: $(tt_text | grep -A1 -xF "$MESSAGE")"
    wt_note "ok $display: $what"
}

for display in window terminal; do
    key_wait "$display" "a letter" go -l k
    key_wait "$display" "Right (Esc [ C)" go Right
    key_wait "$display" "Home (Esc [ 1 ~)" go Home
    key_wait "$display" "F5 (Esc [ 1 5 ~)" go F5
    key_wait "$display" "e acute in UTF-8" go -l $'\xc3\xa9'
    key_wait "$display" "Alt+x" go M-x
    key_wait "$display" "a lone Esc" go Escape
    key_wait "$display" "Ctrl+Z in an orphaned process group, then a key" stop -l k
done
WT_CONTEXT=""
cmp -s "$WT_WORK/raw.window" "$WT_WORK/raw.terminal" ||
    wt_fail "the key wait's raw mode differs: window $(cat "$WT_WORK/raw.window"), terminal $(cat "$WT_WORK/raw.terminal")"
wt_note "ok the same raw mode on both displays: $(cat "$WT_WORK/raw.window")"

# --- a terminal that stops reading while the text mode writes ---------------------------------
TT_PIDS=""
# Every "-f x" (no such file) writes a line and a half before shapes.vga (there) is opened
# instead: 8,000 of them are more than the pty and script's pipe hold.
missing=()
for ((i = 0; i < 8000; i++)); do
    missing+=(-f x)
done

# stuck_text DISPLAY WHAT STATUS SIGNAL...: the viewer on DISPLAY in the pty of script(1),
# whose output nobody reads, writing its messages until it waits on its output; then each
# SIGNAL in turn, 50 ms apart. The run must end within 3 s with STATUS (one of several, as in
# 0|143) and the terminal's modes as before.
stuck_text() {
    local display=$1 what=$2 expected=$3 viewer_pid script_pid
    shift 3
    WT_CONTEXT="stuck output, $display, $what"
    rm -f "$WT_WORK"/{keys,out,pid,before,after,status}
    mkfifo "$WT_WORK/keys" "$WT_WORK/out" || wt_fail "mkfifo failed"
    # script's output goes to a fifo that this shell holds open and never reads.
    exec 6<>"$WT_WORK/out"
    # shellcheck disable=SC2016 # expanded by the inner shell
    # The shell's own words ("Terminated") go to a file: the terminal takes nothing more.
    local inner='w=$1; shift; exec 3>&2 2>"$w/shell.err"; stty -g >"$w/before"; echo $$ >"$w/pid"
        ("$@" 2>&3); echo $? >"$w/status"; stty -g >"$w/after"; exec sleep 600'
    # script(1) runs its command with $SHELL, whatever the caller's is: printf %q quotes for bash.
    (
        # shellcheck disable=SC2046 # the settings are words on purpose
        cd "$WT_WORK/demo" &&
            exec env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX $(settings_of "$display") TERM=xterm-256color \
                SHELL=/bin/bash script -q -e -f -c "sh -c $(printf %q "$inner") sh $(printf %q "$WT_WORK") $(printf '%q ' "$WT_VIEWER" "${missing[@]}")" \
                /dev/null <"$WT_WORK/keys" >"$WT_WORK/out" 2>&1 6<&-
    ) &
    script_pid=$!
    TT_PIDS="$TT_PIDS $script_pid"
    exec 5>"$WT_WORK/keys"
    tt_viewer_under_shell
    viewer_pid=$TT_VIEWER
    tt_wait_output_stuck "$viewer_pid" ""
    tt_end_stuck "$viewer_pid" "$what" "$expected" "$@"
    # With no reader left, script ends on its next write.
    exec 5>&- 6<&-
    kill "$script_pid" 2>/dev/null
    wait "$script_pid" 2>/dev/null
    wt_note "ok stuck output, $display, $what (status $TT_STATUS)"
}

for display in window terminal; do
    stuck_text "$display" "SIGTERM" 0 TERM
    stuck_text "$display" "SIGTERM three times" '0|143' TERM TERM TERM
done
