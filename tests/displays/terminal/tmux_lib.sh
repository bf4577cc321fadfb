# shellcheck shell=bash
# Shared by the terminal display's tests (tests/displays/terminal/*.sh): the real viewer in a pane of a
# private tmux server, real keys through tmux send-keys, what the pane shows read back with
# capture-pane -e (colours and characters) and turned into pixels by morvel-termshot, and the
# terminal's modes (stty -g) saved before the viewer starts and after it ends. Builds on the
# window tests' helpers (tests/displays/window/lib.sh: expected screens, comparisons, failures).
#
# Every wait is bounded; the tmux server (its own socket in the scratch folder) and with it
# every process in its panes ends when the sourcing script exits, and so does every process
# whose id the script adds to TT_PIDS.

TT_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$TT_LIB_DIR/../window/lib.sh"

# tt_init NAME BUILD_DIR: checks the tools and programs, makes $WT_WORK and the tmux set-up.
tt_init() {
    wt_prepare "$1" "${2:-}" term-failures tmux convert compare identify timeout stty
    TT_TERMSHOT=$WT_BUILD/morvel-termshot
    [ -x "$TT_TERMSHOT" ] || wt_fail "$TT_TERMSHOT is not built"
    TT_SOCKET=$WT_WORK/tmux.sock
    # No status line, the pane kept after its program ends (to read the banner), and the
    # colours the viewer sends stored as they are.
    printf '%s\n' 'set -g status off' 'set -g remain-on-exit on' \
        'set -g default-terminal tmux-256color' 'set -g history-limit 0' >"$WT_WORK/tmux.conf"
    trap tt_cleanup EXIT
    trap 'exit 1' INT TERM HUP
    unset MORVEL_SCALE MORVEL_DISPLAY MORVEL_TERMINAL TMUX STY
}

tt() {
    timeout 10 tmux -S "$TT_SOCKET" -f "$WT_WORK/tmux.conf" "$@"
}

tt_cleanup() {
    local pid
    for pid in ${TT_PIDS:-}; do
        wt_end "$pid"
    done
    tt kill-server >/dev/null 2>&1
    wt_end "$WT_XVFB_PID"
    rm -rf "$WT_WORK"
}

# tt_start COLUMNS ROWS DIR "VAR=VALUE ..." [ARGS...]: the viewer in a fresh tmux session of
# COLUMNS x ROWS, in DIR, without a desktop; the terminal's modes go to $WT_WORK/before and
# (once it ended) $WT_WORK/after, its exit status to $WT_WORK/status, its process id to
# $WT_WORK/pid. Waits until the viewer runs. Words in TT_WRAP go before the viewer (a
# tracer, say); the process id is then the tracer's. Words in TT_STTY are stty settings the
# pane's terminal is given first (its modes as the viewer finds them).
tt_start() {
    local columns=$1 rows=$2 dir=$3 settings=$4
    shift 4
    wt_kill_tmux "$TT_SOCKET"
    rm -f "$WT_WORK/before" "$WT_WORK/after" "$WT_WORK/status" "$WT_WORK/pid"
    {
        printf 'cd %q || exit 99\n' "$dir"
        [ -n "${TT_STTY:-}" ] && printf 'stty %s || exit 98\n' "$TT_STTY"
        printf 'stty -g >%q\n' "$WT_WORK/before"
        # shellcheck disable=SC2016 # expanded by the inner shell
        printf 'sh -c %q sh %q env -u DISPLAY -u WAYLAND_DISPLAY %s %s %q' \
            'echo $$ >"$1"; shift; exec "$@"' "$WT_WORK/pid" "$settings" "${TT_WRAP:-}" "$WT_VIEWER"
        [ $# -gt 0 ] && printf ' %q' "$@"
        printf '\n'
        printf 'echo $? >%q\n' "$WT_WORK/status"
        printf 'stty -g >%q\n' "$WT_WORK/after"
        # The pane stays alive, so that tmux tells the cursor's state as the viewer left it.
        printf 'exec sleep 600\n'
    } >"$WT_WORK/run.sh"
    tt new-session -d -s morvel -x "$columns" -y "$rows" "bash $WT_WORK/run.sh" ||
        wt_fail "tmux did not start a session"
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$WT_WORK/pid" ]; do
        wt_before "$deadline" || wt_fail "the viewer did not start in tmux within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
    WT_VIEWER_PID=$(cat "$WT_WORK/pid")
}

# tt_text: what the pane shows, as plain text.
tt_text() {
    tt capture-pane -p -t morvel
}

# tt_wait_text TEXT WHAT: waits until the pane shows TEXT somewhere.
tt_wait_text() {
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    until tt_text | grep -qF -- "$1"; do
        wt_before "$deadline" ||
            wt_fail "$2: the pane never showed \"$1\"; it shows: $(tt_text | head -n 5)"
        sleep "$WT_POLL"
    done
}

# tt_wait_screen WHAT: waits until the viewer has entered the alternate screen.
tt_wait_screen() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ "$(tt display-message -p -t morvel '#{alternate_on}')" = 1 ]; do
        wt_before "$deadline" ||
            wt_fail "$1: no alternate screen within $WT_START_SECONDS s; the pane shows: $(tt_text | head -n 5)"
        sleep "$WT_POLL"
    done
}

# tt_keys KEY...: xdotool key names (and type:TEXT) typed into the pane, each as the terminal
# sends it. Escape comes last: followed at once by more keys it would read as Alt with the
# next, so a script waits for what Escape does before it types on.
tt_keys() {
    local names k
    names=$(wt_key_names "$@") || exit 1
    set -- $names
    while [ $# -gt 0 ]; do
        k=$1
        shift
        case $k in
        Return) tt send-keys -t morvel Enter ;;
        BackSpace) tt send-keys -t morvel BSpace ;;
        space) tt send-keys -t morvel Space ;;
        Prior | Page_Up) tt send-keys -t morvel PPage ;;
        Next | Page_Down) tt send-keys -t morvel NPage ;;
        Insert) tt send-keys -t morvel IC ;;
        Delete) tt send-keys -t morvel DC ;;
        Escape | Tab | Home | End | Up | Down | Left | Right | F[0-9] | F1[0-2]) tt send-keys -t morvel "$k" ;;
        plus) tt send-keys -t morvel -l + ;;
        minus) tt send-keys -t morvel -l - ;;
        asterisk) tt send-keys -t morvel -l '*' ;;
        slash) tt send-keys -t morvel -l / ;;
        question) tt send-keys -t morvel -l '?' ;;
        period) tt send-keys -t morvel -l . ;;
        comma) tt send-keys -t morvel -l , ;;
        underscore) tt send-keys -t morvel -l _ ;;
        colon) tt send-keys -t morvel -l : ;;
        backslash) tt send-keys -t morvel -l '\' ;;
        bracketleft) tt send-keys -t morvel -l '[' ;;
        bracketright) tt send-keys -t morvel -l ']' ;;
        equal) tt send-keys -t morvel -l = ;;
        ?) tt send-keys -t morvel -l "$k" ;;
        *) wt_fail "no tmux key for $k" ;;
        esac || wt_fail "tmux send-keys failed on $k"
        [ "$k" = Escape ] && [ $# -gt 0 ] &&
            wt_fail "tt_keys: Escape followed by $*: wait for what Escape does, then type on"
    done
    return 0
}

# tt_shot OUT.ppm WIDTH HEIGHT: the top-left WIDTH x HEIGHT pixels the pane's half blocks show.
tt_shot() {
    local size columns rows
    size=$(tt display-message -p -t morvel '#{pane_width} #{pane_height}') || return 1
    read -r columns rows <<<"$size"
    tt capture-pane -p -e -N -t morvel >"$WT_WORK/capture.txt" || return 1
    "$TT_TERMSHOT" "$WT_WORK/capture.txt" "$columns" "$rows" "$2" "$3" "$1" 2>/dev/null
}

# tt_match NAME EXPECTED.png WIDTH HEIGHT: waits until the pane has settled on exactly the
# expected picture in its top-left corner, at most WT_SETTLE_SECONDS; on failure keeps the
# pictures in $WT_FAILURES/NAME and fails.
tt_match() {
    local name=$1 expected=$2 width=$3 height=$4
    local seen=$WT_WORK/seen.ppm why="the pane never stopped changing" last="" now
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    rm -rf "${WT_FAILURES:?}/$name"
    while wt_before "$deadline"; do
        kill -0 "$WT_VIEWER_PID" 2>/dev/null ||
            wt_fail "$name: morvel ended while it should show the picture: $(tt_text | tail -n 5)"
        if tt_shot "$seen" "$width" "$height"; then
            now=$(md5sum <"$WT_WORK/capture.txt")
            if [ "$now" = "$last" ]; then
                why=$(wt_differs "$seen" "$expected") || return 0
            fi
            last=$now
        fi
        sleep "$WT_POLL"
    done
    convert "$seen" "$WT_WORK/seen.png" 2>/dev/null
    local kept
    kept=$(wt_keep_failure "$name" "$expected" "$WT_WORK/seen.png")
    cp "$WT_WORK/capture.txt" "$kept/capture.txt"
    wt_fail "$name: after $WT_SETTLE_SECONDS s the pane shows $why; see $kept"
}

# tt_wait_end WHAT STATUS: waits until the viewer ended (after WHAT) with that exit status
# (or one of several, as in 0|143) and the terminal's modes are back as they were before it
# started.
tt_wait_end() {
    local what=$1 expected=$2 deadline=$((SECONDS + WT_START_SECONDS)) status
    until [ -s "$WT_WORK/after" ]; do
        wt_before "$deadline" || wt_fail "morvel still runs $WT_START_SECONDS s after $what"
        sleep "$WT_POLL"
    done
    WT_VIEWER_PID=""
    status=$(cat "$WT_WORK/status")
    [[ "|$expected|" == *"|$status|"* ]] ||
        wt_fail "after $what: exit status $status, expected $expected; the pane shows: $(tt_text | tail -n 8)"
    cmp -s "$WT_WORK/before" "$WT_WORK/after" ||
        wt_fail "after $what: the terminal's modes changed: $(cat "$WT_WORK/before") -> $(cat "$WT_WORK/after")"
    [ "$(tt display-message -p -t morvel '#{alternate_on}')" = 0 ] ||
        wt_fail "after $what: the pane is still on the alternate screen"
    [ "$(tt display-message -p -t morvel '#{cursor_flag}')" = 1 ] ||
        wt_fail "after $what: the cursor is still hidden"
}

# tt_banner WHAT: the banner is on the pane's normal screen.
tt_banner() {
    tt_text | grep -q '^Varkand 7.x Shapes Viewer ver 1.00' ||
        wt_fail "no banner on the terminal after $1; it shows: $(tt_text | tail -n 8)"
}

# tt_viewer_under_shell: waits until the shell whose process id is in $WT_WORK/pid runs the
# viewer as its child; sets TT_VIEWER to the viewer's id and adds it to TT_PIDS.
tt_viewer_under_shell() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$WT_WORK/pid" ] && TT_VIEWER=$(pgrep -P "$(cat "$WT_WORK/pid")"); do
        wt_before "$deadline" || wt_fail "the viewer did not start under its shell"
        sleep "$WT_POLL"
    done
    TT_PIDS="${TT_PIDS:-} $TT_VIEWER"
}

# tt_wait_output_stuck PID NUDGE: waits until the viewer PID waits on its output: in write(),
# or in a poll() for one descriptor (its idle waits poll three). The numbers are x86-64's.
# NUDGE, when not empty, is a signal sent between two looks (WINCH: draw everything again).
tt_wait_output_stuck() {
    local pid=$1 nudge=$2 call nfds deadline=$((SECONDS + WT_START_SECONDS))
    until read -r call _ nfds _ <"/proc/$pid/syscall" &&
        { [ "$call" = 1 ] || { [ "$call" = 7 ] && [ "$((nfds))" = 1 ]; }; }; do
        wt_before "$deadline" || wt_fail "the viewer never waited on its output"
        if [ -n "$nudge" ]; then
            kill -"$nudge" "$pid"
            sleep 0.3
        else
            sleep "$WT_POLL"
        fi
    done
}

# tt_end_stuck PID WHAT STATUS SIGNAL...: sends the viewer PID each SIGNAL in turn, 50 ms
# apart (those after the first come while the way out waits for the terminal); the run must
# end within 3 s with STATUS (one of several, as in 0|143) and the terminal's modes as before
# ($WT_WORK/before, after and status, written by the shell that ran it). Sets TT_STATUS.
tt_end_stuck() {
    local pid=$1 what=$2 expected=$3 sig deadline
    shift 3
    for sig in "$@"; do
        kill -"$sig" "$pid" 2>/dev/null
        sleep 0.05
    done
    deadline=$((SECONDS + 3))
    until [ -s "$WT_WORK/after" ]; do
        wt_before "$deadline" || wt_fail "the viewer still runs 3 s after $what"
        sleep "$WT_POLL"
    done
    TT_STATUS=$(cat "$WT_WORK/status")
    [[ "|$expected|" == *"|$TT_STATUS|"* ]] || wt_fail "exit status $TT_STATUS, expected $expected"
    cmp -s "$WT_WORK/before" "$WT_WORK/after" ||
        wt_fail "the terminal's modes changed: $(cat "$WT_WORK/before") -> $(cat "$WT_WORK/after")"
}
