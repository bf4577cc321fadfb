#!/usr/bin/env bash
# The real viewer's ways out and its key reads on the terminal:
# - SIGINT, SIGTERM and SIGHUP, at the shape prompt and while browsing, end the run as Escape does
#   (status 0, the banner on the terminal);
# - the key wait after "Couldn't open shapes.vga file." happens on the terminal, before any
#   window: one byte from a pipe, the end of input, or one key from a real terminal (a pty),
#   read unechoed and with the terminal's settings as they were afterwards, also when Ctrl+\
#   (SIGQUIT) ends it; Ctrl+Z there gives the shell the terminal as it was, and after fg the
#   key is read as before.
#
#   tests/displays/window/signals_terminal.sh BUILD_DIR
set -u
# shellcheck source=tests/displays/window/lib.sh
. "$(dirname "$0")/lib.sh"
wt_init signals_terminal "${1:-}"
command -v script >/dev/null || wt_fail "script (util-linux) is not installed"
wt_start_x 800x600
wt_demo_data

# --- signals ------------------------------------------------------------------------------
for signal in INT TERM HUP; do
    WT_CONTEXT="SIG$signal at the shape prompt"
    wt_start_viewer "$WT_WORK/demo" ""
    kill -"$signal" "$WT_VIEWER_PID"
    wt_wait_exit "SIG$signal at the shape prompt"

    WT_CONTEXT="SIG$signal while browsing"
    wt_start_viewer "$WT_WORK/demo" ""
    wt_keys 40 0 Return Right
    # The keys have been read once the window shows a picture beside the text.
    deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while :; do
        wt_shot "$WT_WORK/browse.png"
        colours=$(identify -format %k "$WT_WORK/browse.png" 2>/dev/null || echo 0)
        [ "$colours" -ge 3 ] && break
        wt_before "$deadline" || wt_fail "no picture within $WT_SETTLE_SECONDS s of the keys"
        sleep "$WT_POLL"
    done
    kill -"$signal" "$WT_VIEWER_PID"
    wt_wait_exit "SIG$signal while browsing"
done
WT_CONTEXT=""

# --- the key wait on the terminal -----------------------------------------------------------
mkdir -p "$WT_WORK/empty"
MESSAGE="Couldn't open shapes.vga file."

# check_without_archive WHAT STATUS OUTPUT: a run in a folder without shapes.vga ended with
# status 1, and its output holds the message and, after the key, the banner.
check_without_archive() {
    local what=$1 status=$2 out=$3
    [ "$status" -eq 1 ] || wt_fail "$what: status $status, expected 1; it printed: $(cat "$out")"
    grep -qF "$MESSAGE" "$out" || wt_fail "$what: no \"$MESSAGE\"; it printed: $(cat "$out")"
    grep -q 'Varkand 7.x Shapes Viewer ver 1.00' "$out" ||
        wt_fail "$what: no banner after the key; it printed: $(cat "$out")"
}

(cd "$WT_WORK/empty" && timeout 10 "$WT_VIEWER" </dev/null >"$WT_WORK/eof.out" 2>&1)
check_without_archive "input at its end" $? "$WT_WORK/eof.out"

(cd "$WT_WORK/empty" && printf 'k' | timeout 10 "$WT_VIEWER" >"$WT_WORK/pipe.out" 2>&1)
check_without_archive "one byte from a pipe" $? "$WT_WORK/pipe.out"

# pty_key_wait NAME KEY: a real terminal: script gives the viewer a pty and copies what
# reaches it, echo included, into $WT_WORK/NAME.typescript; KEY is sent only once the message
# is there. Sets status to the run's exit status; the terminal's settings before and after
# the viewer are in $WT_WORK/NAME.before and NAME.after.
pty_key_wait() {
    local name=$1 key=$2 script_pid deadline
    rm -f "$WT_WORK/keys"
    mkfifo "$WT_WORK/keys"
    # The wrapper shell is in the viewer's process group, so a Ctrl+\ the terminal turns into
    # SIGQUIT reaches it too: it catches the signal (its child still gets the default action)
    # to write the settings afterwards. script(1) runs it with $SHELL, here always sh.
    (
        cd "$WT_WORK/empty" &&
            SHELL=/bin/sh exec timeout 20 script -q -e -f -c \
                "trap : QUIT; tty >'$WT_WORK/$name.tty'; stty -a >'$WT_WORK/$name.before'; '$WT_VIEWER'; status=\$?; stty -a >'$WT_WORK/$name.after'; exit \$status" \
                "$WT_WORK/$name.typescript" <"$WT_WORK/keys" >/dev/null 2>&1
    ) &
    script_pid=$!
    exec 5>"$WT_WORK/keys" # held open so that the pty sees no end of input before the key
    deadline=$((SECONDS + WT_START_SECONDS))
    until grep -qF "$MESSAGE" "$WT_WORK/$name.typescript" 2>/dev/null; do
        kill -0 "$script_pid" 2>/dev/null || wt_fail "$name: the run ended before the message"
        wt_before "$deadline" || wt_fail "$name: no \"$MESSAGE\" within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
    # The key goes only once the viewer reads unechoed, not into the line the terminal still
    # edits (echoed) while the message is being written.
    deadline=$((SECONDS + WT_START_SECONDS))
    until stty -F "$(cat "$WT_WORK/$name.tty")" -a 2>/dev/null | grep -qw -- -icanon; do
        kill -0 "$script_pid" 2>/dev/null || wt_fail "$name: the run ended before the key"
        wt_before "$deadline" || wt_fail "$name: the terminal never left line mode"
        sleep "$WT_POLL"
    done
    printf '%s' "$key" >&5
    deadline=$((SECONDS + WT_START_SECONDS))
    while kill -0 "$script_pid" 2>/dev/null; do
        wt_before "$deadline" || {
            kill "$script_pid"
            wt_fail "$name: the key did not end the wait within $WT_START_SECONDS s"
        }
        sleep "$WT_POLL"
    done
    wait "$script_pid"
    status=$?
    exec 5>&-
    cmp -s "$WT_WORK/$name.before" "$WT_WORK/$name.after" ||
        wt_fail "$name: the terminal's settings changed: $(diff "$WT_WORK/$name.before" "$WT_WORK/$name.after")"
}

pty_key_wait terminal k
check_without_archive "on a terminal" "$status" "$WT_WORK/terminal.typescript"
# Unechoed: the line after the message is the banner's, from its first character on.
after_message=$(tr -d '\r' <"$WT_WORK/terminal.typescript" | grep -A1 -xF "$MESSAGE" | sed -n 2p)
case "$after_message" in
Varkand*) ;;
*) wt_fail "on a terminal: the key was echoed or more was written: $(printf '%q' "$after_message")" ;;
esac

# Ctrl+\ at the key wait: SIGQUIT ends the run by its own action, the terminal's settings
# given back first.
pty_key_wait quit-key $'\x1c'
[ "$status" = 131 ] || wt_fail "Ctrl+\\ at the key wait: exit status $status, not SIGQUIT's (131)"

# Ctrl+Z at the key wait, in a shell with job control (tmux, bash -i): the shell gets the
# terminal as it was, and after fg the key is read unechoed and at once, in raw mode again.
command -v tmux >/dev/null || wt_fail "tmux is not installed (scripts/setup.sh)"
printf 'set -g status off\n' >"$WT_WORK/tmux.conf"
tm() { timeout 10 tmux -S "$WT_WORK/tmux.sock" -f "$WT_WORK/tmux.conf" "$@"; }
trap 'tm kill-server >/dev/null 2>&1; wt_cleanup' EXIT
# wait_pane TEXT WHAT: waits until the pane shows TEXT.
wait_pane() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until tm capture-pane -p -t stop | grep -qF -- "$1"; do
        wt_before "$deadline" || wt_fail "$2: the pane never showed \"$1\": $(tm capture-pane -p -t stop | grep .)"
        sleep "$WT_POLL"
    done
}
shell_line() {
    tm send-keys -t stop -l "$1" || wt_fail "tmux send-keys failed"
    tm send-keys -t stop Enter || wt_fail "tmux send-keys failed"
}
tm new-session -d -s stop -x 80 -y 24 "env PS1='$ ' bash --norc --noprofile -i" ||
    wt_fail "tmux did not start a shell"
shell_line "cd $(printf %q "$WT_WORK/empty"); stty -g >../stop.before"
shell_line "$(printf %q "$WT_VIEWER")"
wait_pane "$MESSAGE" "Ctrl+Z at the key wait"
tm send-keys -t stop C-z
wait_pane Stopped "Ctrl+Z at the key wait"
shell_line "stty -g >../stop.stopped; fg"
# The key only once the viewer runs again and reads in raw mode, waiting for it.
viewer_pid=""
deadline=$((SECONDS + WT_START_SECONDS))
until [ -n "$viewer_pid" ] && ! grep -q '^State:[[:space:]]*T' "/proc/$viewer_pid/status" &&
    [[ " $(stty -a -F "$(tm display-message -p -t stop '#{pane_tty}')" | tr '\n' ' ') " == *" -icanon "* ]] &&
    wt_in_poll "$viewer_pid"; do
    wt_before "$deadline" || wt_fail "the viewer did not read the terminal again after fg"
    sleep "$WT_POLL"
    viewer_pid=$(pgrep -P "$(tm display-message -p -t stop '#{pane_pid}')" | head -n 1)
done
tm send-keys -t stop -l k
wait_pane "Varkand 7.x Shapes Viewer ver 1.00" "the key after Ctrl+Z and fg"
shell_line 'echo $? >../stop.status; stty -g >../stop.after'
deadline=$((SECONDS + WT_START_SECONDS))
until [ -s "$WT_WORK/stop.after" ]; do
    wt_before "$deadline" || wt_fail "the shell did not record the run after Ctrl+Z and fg"
    sleep "$WT_POLL"
done
[ "$(cat "$WT_WORK/stop.status")" = 1 ] ||
    wt_fail "after Ctrl+Z, fg and a key: exit status $(cat "$WT_WORK/stop.status"), expected 1"
for state in stopped after; do
    cmp -s "$WT_WORK/stop.before" "$WT_WORK/stop.$state" ||
        wt_fail "Ctrl+Z at the key wait: the terminal's modes $state: $(cat "$WT_WORK/stop.$state"), before: $(cat "$WT_WORK/stop.before")"
done
tm capture-pane -p -t stop | grep -qx k && wt_fail "the key after fg was echoed"
tm kill-server >/dev/null 2>&1

wt_note "ok (SIGINT, SIGTERM and SIGHUP end the run as Escape does; the key wait reads a pipe, its end and a terminal; Ctrl+\\ and Ctrl+Z there give the terminal back)"
