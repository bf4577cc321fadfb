#!/bin/bash
# The terminal display's signals in hostile conditions, through the real viewer:
#
# - Ctrl+Z in an orphaned process group (the viewer as a tmux session's own command, as with
#   ssh -t, script -c or docker run -it): the kernel stops nothing, and the viewer must take
#   the terminal again (raw mode, the alternate screen, the picture) instead of running on in
#   cooked mode;
# - a terminal that stops reading (the pty of script(1), whose reader is stopped while the
#   viewer writes pictures): SIGTERM, SIGINT and SIGHUP, once or three times, end the run at
#   once with the terminal's modes back, and the bytes that leave the screen are the last the
#   terminal gets once it reads again;
# - crash signals that come in pairs (two SIGQUITs at once or microseconds apart, the keys of
#   tests/displays/terminal/regressions/quit-keys-3000: 3,000 bytes with nine Ctrl+\ in them): the
#   terminal's modes (stty -g) are back after every trial.
#
#   tests/displays/terminal/signals.sh BUILD_DIR   (MORVEL_QUIT_TRIALS=N for more trials of the pairs)
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
tt_init term_signals "${1:-}"
command -v script >/dev/null || wt_fail "script (util-linux) is not installed"
wt_demo_data
names=$(wt_key_names type:15 Return) || exit 1
wt_expect "$WT_WORK/shape15.png" "$WT_WORK/demo" 1 "$names"
names=$(wt_key_names type:15 Return Right) || exit 1
wt_expect "$WT_WORK/shape16.png" "$WT_WORK/demo" 1 "$names"

# --- Ctrl+Z in an orphaned process group ------------------------------------------------------
WT_CONTEXT="Ctrl+Z, orphaned"
# tt_start runs the viewer from the pane's own command, a shell without job control: the
# viewer is in the session leader's process group, whose only other member is that shell,
# whose parent (the tmux server) is outside the session. Such a group is orphaned, as when
# tmux, ssh -t, script -c or docker run -it start the viewer itself.
tt_start 320 100 "$WT_WORK/demo" ""
read -r pgid sid < <(ps -o pgid=,sid= -p "$WT_VIEWER_PID")
if [ -z "$pgid" ] || [ "$pgid" != "$sid" ]; then
    wt_fail "the viewer's process group ($pgid) is not its session's ($sid): it may not be orphaned"
fi
pane_tty=$(tt display-message -p -t morvel '#{pane_tty}')
tt_wait_screen "$WT_CONTEXT"
tt_keys type:15 Return
tt_match "orphaned, before Ctrl+Z" "$WT_WORK/shape15.png" 320 200
wt_wait_in_poll "$WT_VIEWER_PID" "orphaned, before Ctrl+Z"
sleeps=$(wt_sleeps "$WT_VIEWER_PID")
tt send-keys -t morvel C-z
wt_wait_woken "$WT_VIEWER_PID" "$sleeps" "orphaned, Ctrl+Z"
grep -q '^State:[[:space:]]*T' "/proc/$WT_VIEWER_PID/status" && wt_fail "the viewer stopped"
modes=$(stty -a -F "$pane_tty") || wt_fail "stty cannot read $pane_tty"
[[ " $modes " == *" -icanon "* && " $modes " == *" -echo "* ]] ||
    wt_fail "after Ctrl+Z the terminal is not in raw mode again: $modes"
[ "$(tt display-message -p -t morvel '#{alternate_on} #{cursor_flag}')" = "1 0" ] ||
    wt_fail "after Ctrl+Z the viewer is not on the alternate screen with the cursor hidden"
# Keys work as before: Right shows the next shape, a lone Esc quits.
tt_keys Right
tt_match "orphaned, Right after Ctrl+Z" "$WT_WORK/shape16.png" 320 200
tt_keys Escape
tt_wait_end "Escape after Ctrl+Z in an orphaned process group" 0
tt_banner "Escape after Ctrl+Z in an orphaned process group"
wt_note "ok Ctrl+Z in an orphaned process group takes the terminal again"

# --- a terminal that stops reading ------------------------------------------------------------
TT_PIDS=""
# stuck_run WHAT STATUS SIGNAL...: the viewer in 320x100 cells on the pty of script(1),
# showing shape 15; the reader of script's output is stopped and a resize makes the viewer
# draw everything again, so that it waits in its output; then each SIGNAL in turn, 50 ms
# apart. The run must end within 3 s with STATUS (one of several, as in 0|143) and the
# terminal's modes as before, and once the reader goes on, the last switch of screen it gets
# is the one out.
stuck_run() {
    local what=$1 expected=$2 deadline viewer_pid script_pid reader_pid
    shift 2
    WT_CONTEXT="stuck output, $what"
    rm -f "$WT_WORK"/{keys,out,pid,before,after,status,output}
    mkfifo "$WT_WORK/keys" "$WT_WORK/out" || wt_fail "mkfifo failed"
    cat "$WT_WORK/out" >"$WT_WORK/output" &
    reader_pid=$!
    # shellcheck disable=SC2016 # expanded by the inner shell
    local inner='stty cols 320 rows 100; stty -g >"$1/before"; echo $$ >"$1/pid"
        "$2"; echo $? >"$1/status"; stty -g >"$1/after"; exec sleep 600'
    # script(1) runs its command with $SHELL, whatever the caller's is: printf %q quotes for bash.
    (
        cd "$WT_WORK/demo" &&
            exec env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX TERM=xterm-256color COLORTERM=truecolor \
                SHELL=/bin/bash script -q -e -f -c "sh -c $(printf %q "$inner") sh $(printf %q "$WT_WORK") $(printf %q "$WT_VIEWER")" \
                /dev/null <"$WT_WORK/keys" >"$WT_WORK/out" 2>&1
    ) &
    script_pid=$!
    TT_PIDS="$TT_PIDS $script_pid $reader_pid"
    exec 5>"$WT_WORK/keys"
    tt_viewer_under_shell
    viewer_pid=$TT_VIEWER
    deadline=$((SECONDS + WT_START_SECONDS))
    until LC_ALL=C grep -qaP '\xe2\x96[\x80\x84]' "$WT_WORK/output"; do
        wt_before "$deadline" || wt_fail "no prompt in half blocks"
        sleep "$WT_POLL"
    done
    printf '15\r' >&5
    # The picture is drawn once the output stops growing.
    local size=-1
    until [ "$(stat -c %s "$WT_WORK/output")" = "$size" ]; do
        wt_before "$deadline" || wt_fail "the output never settled"
        size=$(stat -c %s "$WT_WORK/output")
        sleep 0.5
    done
    kill -STOP "$reader_pid"
    tt_wait_output_stuck "$viewer_pid" WINCH
    tt_end_stuck "$viewer_pid" "$what" "$expected" "$@"
    kill -CONT "$reader_pid"
    deadline=$((SECONDS + WT_START_SECONDS))
    until [ "$(LC_ALL=C grep -aoP '\x1b\[\?1049[hl]' "$WT_WORK/output" | tail -n 1)" = $'\e[?1049l' ]; do
        wt_before "$deadline" || wt_fail "the terminal never got the bytes that leave the screen"
        sleep "$WT_POLL"
    done
    kill "$script_pid" 2>/dev/null
    wait "$script_pid" "$reader_pid" 2>/dev/null
    exec 5>&-
    wt_note "ok stuck output, $what (status $TT_STATUS)"
}

stuck_run "SIGTERM" 0 TERM
stuck_run "SIGINT" 0 INT
stuck_run "SIGHUP" 0 HUP
stuck_run "SIGTERM three times" '0|143' TERM TERM TERM
stuck_run "SIGINT three times" '0|130' INT INT INT
stuck_run "SIGHUP three times" '0|129' HUP HUP HUP

# --- crash signals in pairs -------------------------------------------------------------------
trials=${MORVEL_QUIT_TRIALS:-45}
keys=$here/regressions/quit-keys-3000
[ -s "$keys" ] || wt_fail "$keys is missing"
# quit_trial N HOW: one viewer on the alternate screen in raw mode, ended by HOW; counts a
# trial whose terminal was not given back.
left_raw=0
quit_trial() {
    WT_CONTEXT="crash signals, trial $1 ($2)"
    tt_start 80 24 "$WT_WORK/demo" ""
    tt_wait_screen "$WT_CONTEXT"
    case $2 in
    pair) kill -QUIT "$WT_VIEWER_PID" "$WT_VIEWER_PID" ;;
    apart)
        # The second signal 0-60 us after the first (a turn of the loop takes about 2 us):
        # while the first one's handler runs.
        local spin=$((RANDOM % 30)) j
        kill -QUIT "$WT_VIEWER_PID"
        for ((j = 0; j < spin; j++)); do :; done
        kill -QUIT "$WT_VIEWER_PID"
        ;;
    keys) tt load-buffer "$keys" && tt paste-buffer -r -t morvel ;;
    esac
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$WT_WORK/after" ]; do
        wt_before "$deadline" || wt_fail "morvel still runs $WT_START_SECONDS s after SIGQUIT"
        sleep "$WT_POLL"
    done
    [ "$(cat "$WT_WORK/status")" = 131 ] || wt_fail "exit status $(cat "$WT_WORK/status"), not SIGQUIT's"
    if ! cmp -s "$WT_WORK/before" "$WT_WORK/after"; then
        left_raw=$((left_raw + 1))
        wt_note "trial $1 ($2): the terminal's modes changed: $(cat "$WT_WORK/before") -> $(cat "$WT_WORK/after")"
    fi
}
for ((i = 1; i <= trials; i++)); do
    case $((i % 6)) in
    0) quit_trial "$i" pair ;;
    3) quit_trial "$i" keys ;;
    *) quit_trial "$i" apart ;;
    esac
done
WT_VIEWER_PID=""
[ "$left_raw" = 0 ] || wt_fail "the terminal was left changed in $left_raw of $trials trials"
wt_note "ok crash signals in pairs: the terminal given back in $trials of $trials trials"
