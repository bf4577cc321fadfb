# shellcheck shell=bash
# Sourced by the scripts and tests that need an X display of their own.
#
# start_private_xvfb WORK_DIR WIDTHxHEIGHT: starts a 24-bit Xvfb on a display number it picks
# itself (written to WORK_DIR/display; its log is WORK_DIR/xvfb.log), waits up to 10 s for it,
# exports DISPLAY and sets XVFB_PID, which the caller ends by that id. On failure it says why on
# stderr, ends the Xvfb it started and returns 1.
start_private_xvfb() {
    local work=$1 size=$2 pid _
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
            return 1
        fi
        sleep 0.1
    done
    if ! grep -q '^[0-9]' "$work/display"; then
        echo "Xvfb gave no display number within 10 s" >&2
        kill "$pid"
        wait "$pid" 2>/dev/null
        return 1
    fi
    # shellcheck disable=SC2034  # for the caller
    XVFB_PID=$pid
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    # xdotool's first key switches the server to its test keyboard, and a client that reloads
    # its keymap on that news while keys are queued reads later modifiers for them (Shift
    # for a digit typed before a "+"). One Shift press here, before any client, makes that
    # switch once and for all.
    if command -v xdotool >/dev/null && ! timeout 10 xdotool key Shift_L >/dev/null 2>&1; then
        echo "xdotool could not type on the new display within 10 s" >&2
        kill "$pid"
        wait "$pid" 2>/dev/null
        return 1
    fi
}
