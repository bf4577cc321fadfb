#!/bin/bash
# The viewer's window as a user meets it, under a window manager (openbox) in a private Xvfb:
#
#   - the title is "morvel" at the first prompt, then names the archive, shape, frame and
#     palette, following each key; the default window is a whole-number scale of the mode;
#   - a resized window keeps the largest whole-number scale, centred on black;
#   - Alt+Enter switches to full screen and back with the picture kept, and keys still work;
#   - the window can start in full screen (MORVEL_FULLSCREEN=1);
#   - closing the window (Alt+F4: the window manager asks the window to close) ends the
#     viewer as Escape does, also at a prompt and at a key wait: status 0 and the banner;
#   - MORVEL_ASPECT=4:3 shows 320 x 200 at 4:3, enlarged by whole numbers first and with one
#     small smooth last step (no uneven rows or columns);
#   - holding an arrow key browses shape after shape, and once it is released the viewer
#     stops within one more shape (no queue of stale repeats).
#
# Pictures are compared with morvel-memshot's in-memory screen after the same keys.
#
#   tests/displays/window/user.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/lib.sh"

wt_init window_user "${1:-}"
screen_w=2048
screen_h=1536
wt_start_x "${screen_w}x$screen_h"
wt_start_wm
wt_data
fixture=$WT_WORK/fixture
expected=$WT_WORK/expected.png

# place WIDTH HEIGHT: "k x y", the largest whole scale k of 320 x 200 that fits and the
# top-left corner of the picture centred at that scale.
place() {
    local w=$1 h=$2 k
    k=$((w / 320 < h / 200 ? w / 320 : h / 200))
    echo "$k $(((w - 320 * k) / 2)) $(((h - 200 * k) / 2))"
}

# wt_wait_title TITLE: waits until both of the window's titles are TITLE.
wt_wait_title() {
    local names deadline=$((SECONDS + WT_SETTLE_SECONDS))
    until names=$(timeout 5 xprop -id "$WT_WINDOW" WM_NAME _NET_WM_NAME) &&
        [[ $names == *"WM_NAME(STRING) = \"$1\""*"_NET_WM_NAME(UTF8_STRING) = \"$1\""* ]]; do
        wt_before "$deadline" || wt_fail "the window's title is not \"$1\": $names"
        sleep "$WT_POLL"
    done
}

# Title, default scale, resizing, full screen and back, then closing.
check_window() {
    wt_start_viewer "$fixture" ""
    local names
    names=$(timeout 5 xprop -id "$WT_WINDOW" WM_NAME _NET_WM_NAME)
    case $names in
    *'WM_NAME(STRING) = "morvel"'*'_NET_WM_NAME(UTF8_STRING) = "morvel"'*) ;;
    *) wt_fail "the window's title is not morvel: $names" ;;
    esac
    wt_keys 12 2 5 9 Return
    local size w h k0
    size=$(wt_size)
    w=${size%x*} h=${size#*x}
    k0=$((w / 320))
    { [ $((w % 320)) -eq 0 ] && [ "$h" -eq $((200 * k0)) ] && [ "$k0" -ge 2 ]; } ||
        wt_fail "the default window is $size: not 320 x 200 times a whole number of at least 2 on a ${screen_w}x$screen_h screen"
    wt_expect "$expected" "$fixture" "$k0" "2 5 9 Return"
    wt_match default-scale "$expected"
    wt_wait_title "shapes.vga: shape 259/259, frame 0/0, palettes.flx 0/4 - morvel"
    wt_keys 12 Right asterisk
    wt_wait_title "shapes.vga: shape 0/259, frame 0/3, palettes.flx 1/4 - morvel"
    wt_keys 12 slash Left
    wt_note "ok title morvel, then the shape's; default window $size (scale $k0)"
    # The wheel: down is the next shape, up the previous, as Right and Left.
    timeout 5 xdotool mousemove --window "$WT_WINDOW" 20 20 click 5 >/dev/null 2>&1 ||
        wt_fail "xdotool could not turn the wheel"
    wt_expect "$expected" "$fixture" "$k0" "2 5 9 Return Right"
    wt_match wheel-down "$expected"
    wt_wait_title "shapes.vga: shape 0/259, frame 0/3, palettes.flx 0/4 - morvel"
    timeout 5 xdotool click 4 >/dev/null 2>&1 || wt_fail "xdotool could not turn the wheel"
    wt_expect "$expected" "$fixture" "$k0" "2 5 9 Return"
    wt_match wheel-up "$expected"
    wt_note "ok the wheel: down the next shape, up the previous"

    local k x y
    for size in 1000x700 701x433 333x211 "$((320 * k0))x$((200 * k0))"; do
        w=${size%x*} h=${size#*x}
        timeout 5 xdotool windowsize "$WT_WINDOW" "$w" "$h" || wt_fail "xdotool windowsize failed"
        wt_wait_size "$size" "resizing to $size"
        read -r k x y < <(place "$w" "$h")
        wt_compose "$expected" "$size" "$k" "$x" "$y"
        wt_match "resize-$size" "$expected"
        wt_note "ok resized to $size: scale $k at ($x, $y) on black"
    done

    wt_keys 12 alt+Return
    read -r k x y < <(place "$screen_w" "$screen_h")
    wt_compose "$expected" "${screen_w}x$screen_h" "$k" "$x" "$y"
    wt_match fullscreen "$expected" root
    [ "$(wt_size)" = "${screen_w}x$screen_h" ] ||
        wt_fail "after Alt+Enter the window is $(wt_size), not the screen's ${screen_w}x$screen_h"
    wt_note "ok Alt+Enter: full screen, scale $k at ($x, $y)"
    wt_keys 12 alt+Return
    wt_wait_size "$((320 * k0))x$((200 * k0))" "Alt+Enter back to a window"
    wt_compose "$expected" "$((320 * k0))x$((200 * k0))" "$k0" 0 0
    wt_match fullscreen-back "$expected"
    wt_keys 12 Right
    wt_expect "$expected" "$fixture" "$k0" "2 5 9 Return Right"
    wt_match fullscreen-then-key "$expected"
    wt_note "ok Alt+Enter again: back to the window, picture kept, keys still arrive"

    wt_keys 12 alt+F4
    wt_wait_exit "Alt+F4 (the window manager closing the window)"
    wt_note "ok closing the window: status 0 and the banner"
}

check_fullscreen_start() {
    wt_start_viewer "$fixture" "MORVEL_FULLSCREEN=1 MORVEL_SCALE=2"
    wt_keys 12 3 Return C
    local k x y
    wt_expect "$expected" "$fixture" 1 "3 Return C"
    read -r k x y < <(place "$screen_w" "$screen_h")
    wt_compose "$expected" "${screen_w}x$screen_h" "$k" "$x" "$y"
    wt_match fullscreen-start "$expected" root
    wt_keys 12 alt+Return
    wt_wait_size 640x400 "Alt+Enter from a full-screen start"
    wt_compose "$expected" 640x400 2 0 0
    wt_match fullscreen-start-back "$expected"
    wt_quit
    wt_note "ok MORVEL_FULLSCREEN=1: full screen, then Alt+Enter gives the MORVEL_SCALE window"
}

# Closing the window while the viewer waits for a line or a key.
check_close_while_waiting() {
    local keys name
    for keys in "4" "0 Return G 1" "0 Return L type:oth" "0 Return F1" "0 Return L type:none Return"; do
        # shellcheck disable=SC2086 # the keys are words on purpose
        name=$(wt_key_names $keys) || exit 1
        wt_expect "$expected" "$fixture" 1 "$name"
        wt_start_viewer "$fixture" "MORVEL_SCALE=1"
        # shellcheck disable=SC2086 # the names are words on purpose
        wt_keys 12 $name
        wt_match "close-after-${name// /-}" "$expected"
        wt_keys 12 alt+F4
        wt_wait_exit "Alt+F4 after the keys $keys"
        wt_note "ok closed while waiting after: $keys"
    done
}

# pae A.png B.png: the largest difference of any colour component of any pixel, as a fraction
# of full scale.
pae() {
    compare -metric PAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

check_aspect() {
    local s w h ky seen=$WT_WORK/aspect.png model=$WT_WORK/model.png peak kept why
    for s in 1 3; do
        w=$((320 * s)) h=$((240 * s))
        wt_start_viewer "$fixture" "MORVEL_ASPECT=4:3 MORVEL_SCALE=$s"
        wt_keys 12 2 5 9 Return
        wt_wait_size "${w}x$h" "MORVEL_ASPECT=4:3 at MORVEL_SCALE=$s"
        wt_expect "$expected" "$fixture" 1 "2 5 9 Return"
        # What the window should show: the picture enlarged by whole numbers to at least the
        # shown size, then down to it by interpolating between the two nearest rows.
        ky=$(((h + 199) / 200))
        convert "$WT_WORK/expected.ppm" -scale "${w}x$((200 * ky))!" -interpolate bilinear \
            -interpolative-resize "${w}x$h!" "$model"
        local deadline=$((SECONDS + WT_SETTLE_SECONDS))
        while :; do
            wt_settled "$seen" || wt_fail "the 4:3 window never stopped changing"
            peak=$(pae "$seen" "$model")
            awk -v p="$peak" 'BEGIN { exit !(p != "" && p <= 0.02) }' && break
            wt_before "$deadline" || {
                kept=$(wt_keep_failure "aspect-scale$s" "$model" "$seen")
                wt_fail "at MORVEL_ASPECT=4:3 MORVEL_SCALE=$s a pixel differs by $peak of full scale from the picture enlarged by whole numbers and then smoothly to 4:3 (at most 0.02 allowed for rounding); see $kept"
            }
            sleep "$WT_POLL"
        done
        # The width is a whole multiple: every column of a group of s is the same.
        convert "$seen" -sample "320x$h!" -scale "${w}x$h!" "$WT_WORK/columns.png"
        why=$(wt_differs "$WT_WORK/columns.png" "$seen") && {
            kept=$(wt_keep_failure "aspect-columns-scale$s" "$WT_WORK/columns.png" "$seen")
            wt_fail "at MORVEL_ASPECT=4:3 MORVEL_SCALE=$s the columns are not whole $s-pixel groups: $why; see $kept"
        }
        wt_quit
        wt_note "ok MORVEL_ASPECT=4:3 at scale $s: ${w}x$h, largest difference from the model $peak"
    done
}

# The fixture's shapes: Right after the last one wraps to shape 0, so that n and n + SHAPES
# steps show the same screen.
SHAPES=260

# step_hashes: the hash of the screen after "5 Return" and n times Right, for every n from 0
# to SHAPES - 1, a line "HASH n" each, into $WT_WORK/steps.
step_hashes() {
    local n keys="5 Return"
    : >"$WT_WORK/steps"
    for ((n = 0; n < SHAPES; n++)); do
        (cd "$fixture" && exec "$WT_MEMSHOT" "$WT_WORK/step.ppm" "$keys") >/dev/null 2>&1 ||
            wt_fail "morvel-memshot failed"
        echo "$(convert "$WT_WORK/step.ppm" -alpha off -depth 8 rgb:- | md5sum | cut -d' ' -f1) $n" \
            >>"$WT_WORK/steps"
        keys+=" Right"
    done
}

# step_of SHOT: n (from 0 to SHAPES - 1) such that the screenshot (of a crisp window) shows
# the fixture after "5 Return" and n times Right, counted round the archive; empty when none.
# However long the key was held (a loaded machine may hold it far longer than asked), every
# screen the viewer can show is one of these.
step_of() {
    local hash
    hash=$(convert "$1" -sample "320x200!" -alpha off -depth 8 rgb:- | md5sum | cut -d' ' -f1)
    awk -v h="$hash" '$1 == h { print $2; exit }' "$WT_WORK/steps"
}

# On a display of its own: key repeat after 100 ms, then every 2 ms, faster than the viewer
# repaints a window of 3200 x 2000, so that stale repeats pile up unless they are dropped.
check_held_key() {
    local scale=10 a b
    wt_stop_x
    wt_start_x 3300x2100 -ardelay 100 -arinterval 2
    wt_start_viewer "$fixture" "MORVEL_SCALE=$scale"
    wt_keys 12 5 Return
    wt_expect "$expected" "$fixture" "$scale" "5 Return"
    wt_match hold-start "$expected"
    # Held until the title names shape 8 or later, three repeats at least: a fixed hold would
    # run round the archive (260 shapes) on a machine slow to release it.
    timeout 5 xdotool keydown Right || wt_fail "xdotool keydown failed"
    local names shown deadline=$((SECONDS + WT_SETTLE_SECONDS))
    while :; do
        names=$(timeout 5 xprop -id "$WT_WINDOW" WM_NAME 2>/dev/null)
        shown=$(sed -n 's/.*shape \([0-9]*\)\/.*/\1/p' <<<"$names")
        [ -n "$shown" ] && [ "$shown" -ge 8 ] && break
        wt_before "$deadline" || {
            timeout 5 xdotool keyup Right
            wt_fail "holding Right with key repeat did not reach shape 8 within $WT_SETTLE_SECONDS s: $names"
        }
        sleep "$WT_POLL"
    done
    timeout 5 xdotool keyup Right || wt_fail "xdotool keyup failed"
    wt_shot "$WT_WORK/released.png" || wt_fail "no screenshot after the release"
    wt_settled "$WT_WORK/stopped.png" || wt_fail "the window went on changing after Right was released"
    step_hashes
    a=$(step_of "$WT_WORK/released.png")
    b=$(step_of "$WT_WORK/stopped.png")
    { [ -n "$a" ] && [ -n "$b" ]; } ||
        wt_fail "after holding Right the window shows no screen the fixture shows after some steps right (released: '${a}', settled: '${b}')"
    [ "$a" -ge 3 ] || wt_fail "holding Right with key repeat until shape 8 shows moved only $a shape(s)"
    # The repaint under way at the release may finish; nothing after it (counted round the
    # archive).
    [ $(((b - a + SHAPES) % SHAPES)) -le 1 ] ||
        wt_fail "after Right was released the viewer went on for $(((b - a + SHAPES) % SHAPES)) more shapes (from $a to $b): stale repeats were queued"
    wt_quit
    wt_note "ok holding Right: $a shapes while held, $(((b - a + SHAPES) % SHAPES)) more after the release"
}

check_window
check_fullscreen_start
check_close_while_waiting
check_aspect
check_held_key
wt_note "all checks of the window passed"
