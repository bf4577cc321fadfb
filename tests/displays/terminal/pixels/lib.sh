# shellcheck shell=bash
# Shared by the real-terminal tests: xterm (sixel, as a VT340 with 256 colour registers) and
# kitty (its graphics protocol, on Mesa's software OpenGL) in a private Xvfb, a command run
# inside, real keys through xdotool, and screenshots compared with the in-memory screen.
# Builds on tests/displays/window/lib.sh (source this instead of it, then call wt_init).
#
# Every wait is bounded; every process started here is ended by its own id at exit.

# shellcheck source=tests/displays/window/lib.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../window" && pwd)/lib.sh"

PX_TERMINAL_PID=""
PX_WINDOW=""
PX_COLUMNS=180 # 1080 x 676 pixels in xterm's 6 x 13 font: 320 x 200 fits at scale 3
PX_ROWS=52

px_cleanup() {
    wt_end "$PX_TERMINAL_PID"
    wt_cleanup
}

# px_init NAME BUILD_DIR: wt_init with the failures in BUILD_DIR/term-failures (where every
# terminal test keeps them), the programs of these tests, and a clean-up that also ends the
# terminal.
px_init() {
    wt_init "$1" "$2" term-failures
    PX_MATCH=$WT_BUILD/morvel-picture-match
    PX_PICTURE=$WT_BUILD/morvel-term-picture
    for program in "$PX_MATCH" "$PX_PICTURE"; do
        [ -x "$program" ] || wt_fail "$program is not built"
    done
    local tool
    for tool in xterm kitty; do
        command -v "$tool" >/dev/null || wt_fail "$tool is not installed (scripts/setup.sh)"
    done
    trap px_cleanup EXIT
}

# px_start KIND DIR COMMAND: the terminal KIND (xterm or kitty) at the top-left of the screen,
# PX_COLUMNS x PX_ROWS cells for xterm (kitty: the same pixel size), running COMMAND with sh
# in DIR (xterm with PX_XTERM_REGISTERS colour registers, default 256, and sixel pictures of
# at most PX_XTERM_GRAPHIC_SIZE, default 2048x2048); waits until its window shows and gives
# it the keyboard. Sets PX_TERMINAL_PID and PX_WINDOW. The command's exit status goes to $WT_WORK/status.
px_start() {
    local kind=$1 dir=$2 command=$3
    rm -f "$WT_WORK/status"
    local wrapped="cd '$dir' && { $command; echo \$? >'$WT_WORK/status'; }; exec sleep 600"
    case $kind in
    xterm)
        # -ti vt340 with 256 colour registers: sixel graphics; no border, no scroll bar, so
        # the first cell is at the window's origin. In a UTF-8 locale, as a user's is: in the C
        # locale xterm shows the symbols' UTF-8 as Latin-1.
        LC_ALL=C.UTF-8 xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' \
            -xrm "XTerm*numColorRegisters: ${PX_XTERM_REGISTERS:-256}" \
            -xrm "XTerm*maxGraphicSize: ${PX_XTERM_GRAPHIC_SIZE:-2048x2048}" \
            -b 0 -bw 0 +sb -geometry "${PX_COLUMNS}x${PX_ROWS}+0+0" \
            -e sh -c "$wrapped" >"$WT_WORK/terminal.log" 2>&1 &
        ;;
    kitty)
        LIBGL_ALWAYS_SOFTWARE=1 XDG_CONFIG_HOME=$WT_WORK/kitty-config \
            XDG_CACHE_HOME=$WT_WORK/kitty-cache kitty --config NONE \
            -o linux_display_server=x11 -o placement_strategy=top-left \
            -o window_padding_width=0 -o remember_window_size=no \
            -o initial_window_width=$((PX_COLUMNS * 6)) \
            -o initial_window_height=$((PX_ROWS * 13)) -o cursor_blink_interval=0 \
            -o enable_audio_bell=no sh -c "$wrapped" >"$WT_WORK/terminal.log" 2>&1 &
        ;;
    *) wt_fail "no terminal called $kind" ;;
    esac
    PX_TERMINAL_PID=$!
    PX_WINDOW=""
    local deadline=$((SECONDS + WT_START_SECONDS * 2))
    while [ -z "$PX_WINDOW" ]; do
        kill -0 "$PX_TERMINAL_PID" 2>/dev/null ||
            wt_fail "$kind ended before its window showed: $(cat "$WT_WORK/terminal.log")"
        wt_before "$deadline" || wt_fail "no visible $kind window within $((WT_START_SECONDS * 2)) s"
        sleep "$WT_POLL"
        PX_WINDOW=$(timeout 5 xdotool search --all --onlyvisible --pid "$PX_TERMINAL_PID" \
            2>/dev/null | head -n 1)
    done
    # Without a window manager the keyboard follows the pointer unless told otherwise.
    timeout 5 xdotool mousemove --window "$PX_WINDOW" 10 10 windowfocus --sync "$PX_WINDOW" \
        >/dev/null 2>&1 || wt_fail "could not give the $kind window the keyboard within 5 s"
}

# px_wait_raw WHAT: waits until the program whose id is in $WT_WORK/viewer.pid reads its
# terminal in raw mode (no line editing): from then on typed keys reach it.
px_wait_raw() {
    local deadline=$((SECONDS + WT_START_SECONDS)) pid=""
    until [ -n "$pid" ] && stty -F "/proc/$pid/fd/0" -a 2>/dev/null | grep -q -- '-icanon'; do
        wt_before "$deadline" || wt_fail "$1: the viewer did not read its terminal within $WT_START_SECONDS s"
        sleep "$WT_POLL"
        pid=$(cat "$WT_WORK/viewer.pid" 2>/dev/null)
    done
}

# px_wait_exit WHAT [FILE]: waits until FILE (default $WT_WORK/status) is written once the
# viewer has ended, then fails unless its status in $WT_WORK/status is 0.
px_wait_exit() {
    local file=${2:-$WT_WORK/status} deadline=$((SECONDS + WT_START_SECONDS))
    until [ -s "$file" ]; do
        wt_before "$deadline" || wt_fail "$1: morvel still runs $WT_START_SECONDS s after its last key"
        sleep "$WT_POLL"
    done
    [ "$(cat "$WT_WORK/status")" = 0 ] ||
        wt_fail "$1: morvel ended with status $(cat "$WT_WORK/status"): $(cat "$WT_WORK/stderr")"
}

# px_stop: ends the terminal started by px_start.
px_stop() {
    wt_end "$PX_TERMINAL_PID"
    PX_TERMINAL_PID=""
}

# px_shot OUT.ppm: the whole screen now, as a binary PPM.
px_shot() {
    timeout 10 xwd -silent -root >"$WT_WORK/shot.xwd" 2>/dev/null &&
        convert "$WT_WORK/shot.xwd" -strip ppm:"$1" 2>/dev/null
}

# px_match CASE EXPECTED.ppm SCALE TOLERANCE [X Y]: waits until the top-left of the screen
# (or the point X, Y of it) shows the expected 1x screen enlarged SCALE times, every
# component within TOLERANCE, at most WT_SETTLE_SECONDS; on failure keeps expected.png,
# seen.png and diff.png and fails.
px_match() {
    local name=$1 expected=$2 scale=$3 tolerance=$4 x=${5:-0} y=${6:-0}
    local seen=$WT_WORK/seen.ppm why="no screenshot could be taken"
    local deadline=$((SECONDS + WT_SETTLE_SECONDS))
    rm -rf "${WT_FAILURES:?}/$name"
    while wt_before "$deadline"; do
        if px_shot "$seen"; then
            why=$("$PX_MATCH" "$expected" "$seen" "$scale" "$tolerance" "$x" "$y") && return 0
        fi
        sleep "$WT_POLL"
    done
    local size kept
    size=$(identify -format '%wx%h' "$expected")
    convert "$expected" -scale "$((scale * 100))%" "$WT_WORK/expected.png"
    convert "$seen" -crop "$(($(echo "$size" | cut -dx -f1) * scale))x$(($(echo "$size" | cut -dx -f2) * scale))+$x+$y" \
        +repage "$WT_WORK/seen.png"
    kept=$(wt_keep_failure "$name" "$WT_WORK/expected.png" "$WT_WORK/seen.png")
    wt_fail "$name: after $WT_SETTLE_SECONDS s the terminal shows: $why; see $kept"
}

# px_expect OUT.ppm DIR "KEYS" [ARGS...]: the in-memory screen at 1x after KEYS, run in DIR.
px_expect() {
    local out=$1 dir=$2 keys=$3
    shift 3
    (cd "$dir" && exec "$WT_MEMSHOT" "$out" "$keys" "$@") >"$WT_WORK/memshot.log" 2>&1 ||
        wt_fail "morvel-memshot failed: $(cat "$WT_WORK/memshot.log")"
}
