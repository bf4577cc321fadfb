# shellcheck shell=bash
# Shared by the window tests (tests/displays/window/compare.sh, tests/displays/window/user.sh) and by
# scripts/screenshots.sh: a private Xvfb, the real viewer in it, real keystrokes through
# xdotool, screenshots of its window, and the in-memory screen of morvel-memshot after the
# same keys as the expected picture. Source it, then call wt_init.
#
# Every wait is bounded and fails with a message saying what did not happen; every process
# started here is ended by its own id when the sourcing script exits.

WT_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WT_SETTLE_SECONDS=${WT_SETTLE_SECONDS:-10} # longest wait for a window to show what it should
WT_START_SECONDS=10                        # longest wait for Xvfb, the WM, a window, an exit
WT_POLL=0.1                                # seconds between two looks

WT_CONTEXT="" # what was being done, told with a failure

wt_fail() {
    echo "$WT_NAME: FAIL: $*" >&2
    [ -n "$WT_CONTEXT" ] && echo "$WT_NAME: ($WT_CONTEXT)" >&2
    exit 1
}

wt_note() {
    echo "$WT_NAME: $*"
}

# wt_prepare NAME BUILD_DIR FAILURES TOOLS...: names the programs of BUILD_DIR and checks that
# they are built and that TOOLS are installed, makes the scratch folder $WT_WORK, and sends
# failure pictures to BUILD_DIR/FAILURES. Shared by the window and the terminal tests.
wt_prepare() {
    WT_NAME=$1
    [ -n "${2:-}" ] || wt_fail "usage: $0 BUILD_DIR"
    WT_BUILD=$(cd "$2" 2>/dev/null && pwd) || wt_fail "no build directory $2"
    WT_FAILURES=$WT_BUILD/$3
    shift 3
    WT_VIEWER=$WT_BUILD/morvel
    WT_MEMSHOT=$WT_BUILD/morvel-memshot
    WT_FIXTURES=$WT_BUILD/morvel-window-fixtures
    WT_DEMO=$WT_BUILD/morvel-demo
    local program tool
    for program in "$WT_VIEWER" "$WT_MEMSHOT" "$WT_DEMO"; do
        [ -x "$program" ] || wt_fail "$program is not built"
    done
    for tool in "$@"; do
        command -v "$tool" >/dev/null || wt_fail "$tool is not installed (scripts/setup.sh)"
    done
    WT_WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvel-$WT_NAME-XXXXXX") || wt_fail "mktemp failed"
    WT_XVFB_PID=""
    WT_WM_PID=""
    WT_VIEWER_PID=""
}

# wt_init NAME BUILD_DIR [FAILURES]: checks the tools and programs, makes the scratch folder
# $WT_WORK and sets the clean-up that ends every process started here. Failure pictures go to
# BUILD_DIR/FAILURES: window-failures unless told (the real terminals' tests: term-failures).
wt_init() {
    wt_prepare "$1" "${2:-}" "${3:-window-failures}" \
        Xvfb xdotool xwd xwininfo xprop convert compare identify md5sum timeout
    trap wt_cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

# wt_end PID: asks the process to end (SIGTERM, and SIGCONT should it be stopped), gives it
# 5 s, then kills it; reaps it.
wt_end() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    kill -CONT "$pid" 2>/dev/null
    local deadline=$((SECONDS + 5))
    while kill -0 "$pid" 2>/dev/null && wt_before "$deadline"; do
        sleep "$WT_POLL"
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

wt_cleanup() {
    wt_end "$WT_VIEWER_PID"
    wt_end "$WT_WM_PID"
    wt_end "$WT_XVFB_PID"
    rm -rf "$WT_WORK"
}

# wt_stop_x: ends the window manager and Xvfb started here, each by its own id.
wt_stop_x() {
    wt_end "$WT_WM_PID"
    wt_end "$WT_XVFB_PID"
    WT_WM_PID=""
    WT_XVFB_PID=""
    rm -f "$WT_WORK/display"
}

# wt_sleeps PID: how many times the process has gone to sleep by itself so far (its voluntary
# context switches): one more each time something wakes it from a wait and it waits again.
wt_sleeps() {
    awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/status" 2>/dev/null
}

# wt_in_poll PID: true while the process waits in poll() or ppoll() (x86-64's 7 and 271).
wt_in_poll() {
    local call _
    read -r call _ <"/proc/$1/syscall" 2>/dev/null && { [ "$call" = 7 ] || [ "$call" = 271 ]; }
}

# wt_wait_in_poll PID WHAT: waits until the process waits in poll(): idle, at its key wait.
wt_wait_in_poll() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until wt_in_poll "$1"; do
        wt_before "$deadline" || wt_fail "$2: the viewer never waited in poll() within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
}

# wt_wait_woken PID SLEEPS WHAT: waits until the process, which had gone to sleep SLEEPS
# times (wt_sleeps), has been woken (by a signal, say) and waits in poll() again, or is
# stopped: a check of what it did then has something to look at, however slow the machine.
wt_wait_woken() {
    local pid=$1 sleeps=$2 deadline=$((SECONDS + WT_START_SECONDS))
    until grep -q '^State:[[:space:]]*T' "/proc/$pid/status" 2>/dev/null ||
        { [ "$(wt_sleeps "$pid")" -gt "$sleeps" ] && wt_in_poll "$pid"; }; do
        wt_before "$deadline" || wt_fail "$3: the viewer did not wake and wait again within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
}

# wt_kill_tmux SOCKET: ends the tmux server of SOCKET, if one runs, and waits until it has
# gone: kill-server returns before the server ends, and a session started on the same socket
# meanwhile meets the server on its way out ("server exited unexpectedly").
wt_kill_tmux() {
    local socket=$1 deadline=$((SECONDS + WT_START_SECONDS))
    timeout 10 tmux -S "$socket" kill-server >/dev/null 2>&1
    while pgrep -f -- "tmux -S $socket " >/dev/null; do
        wt_before "$deadline" || wt_fail "the tmux server of $socket did not end within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
}

# wt_trim TEXT: TEXT without the blanks at either end, on stdout.
wt_trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    s=${s%"${s##*[![:space:]]}"}
    printf '%s' "$s"
}

# wt_before DEADLINE: true while the clock ($SECONDS, whole seconds) is before DEADLINE.
wt_before() {
    [ "$SECONDS" -lt "$1" ]
}

# wt_start_x WIDTHxHEIGHT [Xvfb options...]: a 24-bit Xvfb on a display number of its own;
# sets DISPLAY.
wt_start_x() {
    local size=$1
    shift
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" \
        3>"$WT_WORK/display" >"$WT_WORK/xvfb.log" 2>&1 &
    WT_XVFB_PID=$!
    local deadline=$((SECONDS + WT_START_SECONDS))
    while ! grep -q '^[0-9]' "$WT_WORK/display" 2>/dev/null; do
        kill -0 "$WT_XVFB_PID" 2>/dev/null || wt_fail "Xvfb did not start: $(cat "$WT_WORK/xvfb.log")"
        wt_before "$deadline" || wt_fail "Xvfb gave no display number within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
    DISPLAY=":$(head -n 1 "$WT_WORK/display")"
    export DISPLAY
    unset MORVEL_SCALE MORVEL_FULLSCREEN MORVEL_ASPECT SDL_VIDEODRIVER SDL_RENDER_DRIVER
    # The first key that xdotool sends comes from the server's test keyboard, not the one the
    # keyboard started as: the server then tells every client of a new keyboard. A client
    # that reloads its keymap on that news (kitty, or SDL) reads the modifiers as they are by
    # then, so on a busy machine it took Shift, pressed for a later "plus", for the "1" and
    # "5" before it ("!" and "%"). One Shift press and release here, before any client
    # starts, makes that switch once and for all; xdotool returns once the server has it.
    timeout 10 xdotool key Shift_L >/dev/null 2>&1 ||
        wt_fail "xdotool could not type on the new display within 10 s"
}

# wt_start_wm: openbox, a window manager of the usual kind (full screen on request, Alt+F4
# closes a window by asking it to), with the settings of tests/displays/window/openbox-rc.xml and its
# files kept in the scratch folder. Waits until it has taken over the display.
wt_start_wm() {
    command -v openbox >/dev/null ||
        wt_fail "openbox is not installed: the window-manager checks need it (scripts/setup.sh)"
    XDG_CONFIG_HOME=$WT_WORK/wm-config XDG_CACHE_HOME=$WT_WORK/wm-cache \
        XDG_DATA_HOME=$WT_WORK/wm-data openbox --sm-disable \
        --config-file "$WT_LIB_DIR/openbox-rc.xml" >"$WT_WORK/wm.log" 2>&1 &
    WT_WM_PID=$!
    local deadline=$((SECONDS + WT_START_SECONDS))
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$WT_WM_PID" 2>/dev/null || wt_fail "openbox ended: $(cat "$WT_WORK/wm.log")"
        wt_before "$deadline" || wt_fail "openbox did not take over the display within $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
}

# wt_demo_data: writes the demo data set into $WT_WORK/demo.
wt_demo_data() {
    "$WT_DEMO" "$WT_WORK/demo" || wt_fail "morvel-demo failed"
}

# wt_data: the demo data set, and the fixture data set in $WT_WORK/fixture and the same
# without intropal.dat in $WT_WORK/nointro.
wt_data() {
    [ -x "$WT_FIXTURES" ] || wt_fail "$WT_FIXTURES is not built"
    wt_demo_data
    mkdir -p "$WT_WORK/fixture" "$WT_WORK/nointro" || wt_fail "mkdir failed"
    "$WT_FIXTURES" "$WT_WORK/fixture" || wt_fail "morvel-window-fixtures failed"
    cp "$WT_WORK/fixture/shapes.vga" "$WT_WORK/fixture/other.vga" \
        "$WT_WORK/fixture/palettes.flx" "$WT_WORK/nointro/" || wt_fail "copy failed"
}

# wt_live_data: $WT_WORK/live, a copy of the demo data set (wt_data first) for a viewer to
# watch while a test changes its files; the stages of those changes start at none.
wt_live_data() {
    mkdir -p "$WT_WORK/live" &&
        cp "$WT_WORK/demo/shapes.vga" "$WT_WORK/demo/palettes.flx" "$WT_WORK/demo/intropal.dat" \
            "$WT_WORK/live/" || wt_fail "copy failed"
    WT_LIVE_STAGE=0
}

# wt_live_stage FILE...: keeps the live folder's FILEs as they are now in a folder of the next
# stage; WT_LIVE_FILES is then the files:DIR word that tells morvel-memshot of the change.
wt_live_stage() {
    local file
    WT_LIVE_STAGE=$((WT_LIVE_STAGE + 1))
    mkdir "$WT_WORK/stage$WT_LIVE_STAGE" || wt_fail "mkdir failed"
    for file in "$@"; do
        cp "$WT_WORK/live/$file" "$WT_WORK/stage$WT_LIVE_STAGE/" || wt_fail "copy failed"
    done
    WT_LIVE_FILES="files:$WT_WORK/stage$WT_LIVE_STAGE"
}

# wt_live_expect HISTORY: $WT_WORK/expected.png, the in-memory screen after HISTORY (keys, and
# files:DIR words for the changes), run from a fresh copy of the demo data set.
wt_live_expect() {
    rm -rf "$WT_WORK/mirror" && mkdir "$WT_WORK/mirror" &&
        cp "$WT_WORK/demo/shapes.vga" "$WT_WORK/demo/palettes.flx" "$WT_WORK/demo/intropal.dat" \
            "$WT_WORK/mirror/" || wt_fail "copy failed"
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/mirror" 1 "$1"
}

# wt_key_names KEYS...: the keys with each "type:TEXT" written out as the key names that type
# TEXT, one name per character; on stdout, separated by spaces.
wt_key_names() {
    local token names=() text c i
    for token in "$@"; do
        if [ "${token#type:}" = "$token" ]; then
            names+=("$token")
            continue
        fi
        text=${token#type:}
        for ((i = 0; i < ${#text}; i++)); do
            c=${text:i:1}
            case $c in
            [A-Za-z0-9]) names+=("$c") ;;
            .) names+=(period) ;;
            /) names+=(slash) ;;
            -) names+=(minus) ;;
            _) names+=(underscore) ;;
            :) names+=(colon) ;;
            ,) names+=(comma) ;;
            +) names+=(plus) ;;
            '*') names+=(asterisk) ;;
            '?') names+=(question) ;;
            \\) names+=(backslash) ;;
            *) wt_fail "no key name for the character '$c' in $token" ;;
            esac
        done
    done
    echo "${names[*]}"
}

# wt_expect OUT.png DIR SCALE "KEYS" [ARGS...]: the in-memory screen after KEYS, run in DIR
# with ARGS, enlarged SCALE times by repeating pixels: what a crisp window at that scale shows.
wt_expect() {
    local out=$1 dir=$2 scale=$3 keys=$4
    shift 4
    (cd "$dir" && exec "$WT_MEMSHOT" "$WT_WORK/expected.ppm" "$keys" "$@") \
        >"$WT_WORK/memshot.log" 2>&1 || wt_fail "morvel-memshot failed: $(cat "$WT_WORK/memshot.log")"
    convert "$WT_WORK/expected.ppm" -scale "$((scale * 100))%" "$out" ||
        wt_fail "convert failed on the expected picture"
}

# wt_compose OUT.png WIDTHxHEIGHT SCALE X Y: the last expected screen enlarged SCALE times
# at (X, Y) on black of WIDTH x HEIGHT: a window or screen larger than the picture.
wt_compose() {
    convert -size "$2" xc:black \( "$WT_WORK/expected.ppm" -scale "$(($3 * 100))%" \) \
        -geometry "+$4+$5" -composite "$1" || wt_fail "convert failed composing $1"
}

# wt_size: the viewer window's inside size as WIDTHxHEIGHT.
wt_size() {
    timeout 5 xwininfo -id "$WT_WINDOW" 2>/dev/null |
        awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {if (w) print w "x" h}'
}

# wt_wait_size WIDTHxHEIGHT WHAT: waits until the window has that size.
wt_wait_size() {
    local deadline=$((SECONDS + WT_START_SECONDS))
    until [ "$(wt_size)" = "$1" ]; do
        wt_before "$deadline" || wt_fail "$2: the window is $(wt_size), not $1, after $WT_START_SECONDS s"
        sleep "$WT_POLL"
    done
}

# wt_start_viewer DIR "VAR=VALUE ..." [ARGS...]: runs the real viewer in DIR with those
# settings and arguments, waits until its window shows and gives it the keyboard. Sets
# WT_VIEWER_PID and WT_WINDOW.
wt_start_viewer() {
    local dir=$1 settings=$2
    shift 2
    # shellcheck disable=SC2086 # the settings are words on purpose
    (cd "$dir" && exec env $settings "$WT_VIEWER" "$@") \
        >"$WT_WORK/stdout" 2>"$WT_WORK/stderr" </dev/null &
    WT_VIEWER_PID=$!
    WT_WINDOW=""
    local deadline=$((SECONDS + WT_START_SECONDS))
    while [ -z "$WT_WINDOW" ]; do
        kill -0 "$WT_VIEWER_PID" 2>/dev/null ||
            wt_fail "morvel ended before its window showed: $(cat "$WT_WORK/stderr")"
        wt_before "$deadline" || wt_fail "no visible window named morvel within $WT_START_SECONDS s"
        sleep "$WT_POLL"
        WT_WINDOW=$(timeout 5 xdotool search --all --onlyvisible --pid "$WT_VIEWER_PID" \
            --name '^morvel$' 2>/dev/null | head -n 1)
    done
    if [ -n "$WT_WM_PID" ]; then
        timeout 5 xdotool windowactivate --sync "$WT_WINDOW" >/dev/null 2>&1 ||
            wt_fail "the window manager did not give the window the keyboard within 5 s"
    else
        # Without a window manager the keyboard follows the pointer unless told otherwise.
        timeout 5 xdotool mousemove --window "$WT_WINDOW" 1 1 windowfocus --sync "$WT_WINDOW" \
            >/dev/null 2>&1 || wt_fail "could not give the window the keyboard within 5 s"
    fi
}

# wt_keys DELAY_MS KEY...: real keystrokes through the X server's test extension, to the
# window that has the keyboard.
wt_keys() {
    local delay=$1
    shift
    [ $# -gt 0 ] || return 0
    timeout 10 xdotool key --delay "$delay" "$@" >/dev/null 2>&1 ||
        wt_fail "xdotool could not send the keys $*"
}

# wt_shot OUT.png [WINDOW]: what the window (or the whole screen, for "root") shows now.
wt_shot() {
    local out=$1 window=${2:-$WT_WINDOW}
    local id=(-id "$window")
    [ "$window" = root ] && id=(-root)
    timeout 10 xwd -silent "${id[@]}" >"$WT_WORK/shot.xwd" 2>/dev/null &&
        convert "$WT_WORK/shot.xwd" "$out" 2>/dev/null
}

# wt_settled OUT.png [WINDOW]: waits until two screenshots in a row are the same, at most
# WT_SETTLE_SECONDS, and leaves the last in OUT.png. False when the window kept changing.
wt_settled() {
    local out=$1 window=${2:-$WT_WINDOW} last="" now
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while wt_before "$deadline"; do
        if wt_shot "$out" "$window"; then
            now=$(md5sum <"$WT_WORK/shot.xwd")
            [ "$now" = "$last" ] && return 0
            last=$now
        fi
        sleep "$WT_POLL"
    done
    return 1
}

# wt_differs A.png B.png: prints how many pixels differ (or why the two can't be compared);
# true when they differ.
wt_differs() {
    local a b
    a=$(identify -format '%wx%h' "$1" 2>/dev/null) || { echo "no picture"; return 0; }
    b=$(identify -format '%wx%h' "$2" 2>/dev/null) || { echo "no expected picture"; return 0; }
    if [ "$a" != "$b" ]; then
        echo "a $a picture where $b was expected"
        return 0
    fi
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1)
    [ "$count" = 0 ] && return 1
    echo "$count pixel(s) unlike the expected picture"
    return 0
}

# wt_keep_failure CASE EXPECTED SEEN: keeps expected.png, seen.png and diff.png (differing
# pixels in red) under the build tree and prints their folder.
wt_keep_failure() {
    local dir=$WT_FAILURES/$1
    mkdir -p "$dir"
    cp "$2" "$dir/expected.png"
    cp "$3" "$dir/seen.png"
    if [ "$(identify -format '%wx%h' "$2")" = "$(identify -format '%wx%h' "$3")" ]; then
        compare "$2" "$3" -compose src -highlight-color red "$dir/diff.png" 2>/dev/null
    else
        # Sizes differ: both side by side instead.
        convert "$2" "$3" +append "$dir/diff.png"
    fi
    echo "$dir"
}

# wt_match CASE EXPECTED.png [WINDOW]: waits until the window has settled on exactly the
# expected picture, at most WT_SETTLE_SECONDS; on failure keeps the pictures and fails.
wt_match() {
    local name=$1 expected=$2 window=${3:-$WT_WINDOW}
    local seen=$WT_WORK/seen.png why="the window never stopped changing"
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    rm -rf "${WT_FAILURES:?}/$name"
    while wt_before "$deadline"; do
        if [ -n "$WT_VIEWER_PID" ] && ! kill -0 "$WT_VIEWER_PID" 2>/dev/null; then
            wt_fail "$name: morvel ended while it should show the picture: $(cat "$WT_WORK/stderr")"
        fi
        if wt_settled "$seen" "$window"; then
            why=$(wt_differs "$seen" "$expected") || return 0
        fi
        sleep "$WT_POLL"
    done
    local kept
    kept=$(wt_keep_failure "$name" "$expected" "$seen")
    wt_fail "$name: after $WT_SETTLE_SECONDS s the window shows $why (a key lost, doubled or \
drawn wrongly?); see $kept/expected.png, $kept/seen.png and $kept/diff.png"
}

# wt_wait_status STATUS WHAT: waits for the viewer to end after WHAT; checks its exit status.
wt_wait_status() {
    local expected=$1 what=$2 deadline=$((SECONDS + WT_START_SECONDS)) status
    while kill -0 "$WT_VIEWER_PID" 2>/dev/null; do
        wt_before "$deadline" || wt_fail "morvel still runs $WT_START_SECONDS s after $what"
        sleep "$WT_POLL"
    done
    wait "$WT_VIEWER_PID"
    status=$?
    WT_VIEWER_PID=""
    [ "$status" -eq "$expected" ] ||
        wt_fail "morvel ended with status $status after $what: $(cat "$WT_WORK/stderr")"
}

# wt_wait_exit WHAT: waits for the viewer to end after WHAT; checks exit status 0 and the
# banner on its standard output.
wt_wait_exit() {
    local what=$1
    wt_wait_status 0 "$what"
    grep -q '^Varkand 7.x Shapes Viewer ver 1.00' "$WT_WORK/stdout" ||
        wt_fail "no banner on the terminal after $what; it held: $(cat "$WT_WORK/stdout")"
}

# wt_quit: Escape, then the checks of wt_wait_exit.
wt_quit() {
    wt_keys 0 Escape
    wt_wait_exit Escape
}

# --- frames in motion: pictures that change by themselves ----------------------------------

# wt_digest FILE: the md5 of a picture's pixels, whatever its file format.
wt_digest() {
    convert "$1" rgb:- 2>/dev/null | md5sum | cut -d ' ' -f 1
}

# wt_motion_expect DIR KEYS FRAMES [END]: the digests of the in-memory screen (run in DIR) after
# KEYS, "a" and 0 to FRAMES - 1 steps of the motion, then END; one a line.
wt_motion_expect() {
    local dir=$1 keys=$2 frames=$3 end=${4:-} k steps=""
    for ((k = 0; k < frames; k++)); do
        wt_expect "$WT_WORK/step.png" "$dir" 1 "$keys a$steps${end:+ $end}"
        wt_digest "$WT_WORK/step.png"
        steps="$steps tick"
    done
}

# wt_motion_prepare DIR SHAPE FRAMES KEYS...: the keys that go to SHAPE (of FRAMES frames) and
# then KEYS, in WT_MOTION_KEYS, and the digests of the in-memory screen after them, "a" and
# each number of steps (WT_MOTION_PLAYING), and of a stop after them (WT_MOTION_STOPPED).
wt_motion_prepare() {
    local dir=$1 shape=$2 frames=$3
    shift 3
    WT_MOTION_KEYS="$(wt_key_names "type:$shape") Return $*"
    WT_CONTEXT="motion: keys $WT_MOTION_KEYS a"
    WT_MOTION_PLAYING=$(wt_motion_expect "$dir" "$WT_MOTION_KEYS" "$frames") || exit 1
    WT_MOTION_STOPPED=$(wt_motion_expect "$dir" "$WT_MOTION_KEYS" "$frames" a) || exit 1
    # A picture is told to be of the motion or of a stop by its digest alone.
    ! grep -qxFf <(printf '%s\n' "$WT_MOTION_PLAYING") <<<"$WT_MOTION_STOPPED" ||
        wt_fail "a picture of a stop is also one of the motion's: the checks can't tell them apart"
}

# wt_motion_sample NAME SHOT DIGESTS SAMPLES: waits until "SHOT OUT" (a function that leaves
# what is shown in OUT, false when it caught no steady picture) shows one of DIGESTS, then
# goes on until it has taken SAMPLES more and seen at least two different ones: each steady
# one must be one of DIGESTS (else the failure is kept and the test fails). Prints how many
# different ones were seen.
wt_motion_sample() {
    local name=$1 shot=$2 digests=$3 samples=$4 seen="" now steady=0
    local out=$WT_WORK/motion-seen.png deadline=$((SECONDS + WT_SETTLE_SECONDS))
    until "$shot" "$out" && grep -qx "$(wt_digest "$out")" <<<"$digests"; do
        wt_before "$deadline" || wt_fail "$name: the motion did not show within $WT_SETTLE_SECONDS s"
        sleep "$WT_POLL"
    done
    deadline=$((SECONDS + 4 * WT_SETTLE_SECONDS))
    while [ "$steady" -lt "$samples" ] || [ "$(wc -l <<<"$seen")" -lt 2 ]; do
        wt_before "$deadline" ||
            wt_fail "$name: $steady steady pictures in $((4 * WT_SETTLE_SECONDS)) s, $(wc -l <<<"$seen") different: the frames did not move"
        "$shot" "$out" || continue
        steady=$((steady + 1))
        now=$(wt_digest "$out")
        if ! grep -qx "$now" <<<"$digests"; then
            local kept
            kept=$(wt_keep_failure "$name" "$WT_WORK/step.png" "$out")
            wt_fail "$name: picture $steady is none of the pictures of the motion; see $kept/seen.png"
        fi
        grep -qx "$now" <<<"$seen" || seen="$seen${seen:+$'\n'}$now"
    done
    wc -l <<<"$seen"
}

# wt_motion_stopped NAME SHOT: after the "a" that stops the motion, waits until "SHOT OUT"
# shows one of the pictures of a stop (WT_MOTION_STOPPED), at most WT_SETTLE_SECONDS; until
# then each picture must be one of the motion's (WT_MOTION_PLAYING): on a loaded machine the
# key may be read a while after it was typed, and a frame may stay on for several shots. The
# shot after must be the same picture: nothing moves any more.
wt_motion_stopped() {
    local name=$1 shot=$2 out=$WT_WORK/motion-stopped.png now="" kept either
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    either=$(printf '%s\n%s' "$WT_MOTION_PLAYING" "$WT_MOTION_STOPPED")
    until [ -n "$now" ] && grep -qx "$now" <<<"$WT_MOTION_STOPPED"; do
        wt_before "$deadline" ||
            wt_fail "$name: $WT_SETTLE_SECONDS s after the second a, none of the pictures of a stop"
        "$shot" "$out" || { sleep "$WT_POLL"; continue; }
        now=$(wt_digest "$out")
        if ! grep -qx "$now" <<<"$either"; then
            kept=$(wt_keep_failure "$name-stop" "$WT_WORK/step.png" "$out")
            wt_fail "$name: after the second a, a picture neither of the motion nor of a stop; see $kept/seen.png"
        fi
    done
    local stopped=$now
    until "$shot" "$out"; do
        wt_before "$deadline" || wt_fail "$name: no picture after the stop"
        sleep "$WT_POLL"
    done
    [ "$(wt_digest "$out")" = "$stopped" ] || wt_fail "$name: the picture changed after the stop"
}
