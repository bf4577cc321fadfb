#!/bin/bash
# The viewer started from a desktop (standard input and output no terminal, a display there,
# and the launcher's GIO_LAUNCHED_DESKTOP_FILE, as GLib's launcher sets it): what it says in
# text mode, which nobody would read, comes in a message box, and the box is the key wait the
# text asks for:
#
#   - in a folder without shapes.vga: a box "morvel: Couldn't open shapes.vga file."; the
#     viewer waits until it is closed (Return), then ends with status 1, the message and the
#     banner on standard output as ever;
#   - -f with a file that isn't there: a box "morvel: Couldn't open specified file." before the
#     window; once closed, the window with the shape prompt over shapes.vga, as ever.
#
#   tests/displays/window/desktop_launch.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/lib.sh"

wt_init window_desktop_launch "${1:-}"
wt_start_x 1024x768
wt_data
mkdir -p "$WT_WORK/empty" || wt_fail "mkdir failed"

# wait_box TITLE: waits for a window with that title among the root's (SDL's boxes carry no
# process id, and the private display has no other program's windows); prints its id.
wait_box() {
    local deadline=$((SECONDS + WT_START_SECONDS)) found=""
    while [ -z "$found" ]; do
        kill -0 "$WT_VIEWER_PID" 2>/dev/null ||
            wt_fail "morvel ended without showing \"$1\": $(cat "$WT_WORK/stdout")"
        wt_before "$deadline" || wt_fail "no window \"$1\" within $WT_START_SECONDS s"
        sleep "$WT_POLL"
        found=$(timeout 5 xwininfo -root -tree 2>/dev/null | grep -F " \"$1\": " | awk '{print $1; exit}')
    done
    echo "$found"
}

# close_box ID: Return on the box, as a person closes it.
close_box() {
    timeout 5 xdotool mousemove --window "$1" 5 5 windowfocus --sync "$1" key Return \
        >/dev/null 2>&1 || wt_fail "could not press Return on the box"
}

WT_CONTEXT="no archive"
export GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/morvel.desktop
(cd "$WT_WORK/empty" && exec "$WT_VIEWER") >"$WT_WORK/stdout" 2>"$WT_WORK/stderr" </dev/null &
WT_VIEWER_PID=$!
box=$(wait_box "morvel: Couldn't open shapes.vga file.") || exit 1
close_box "$box"
wt_wait_status 1 "the box was closed"
head -n 1 "$WT_WORK/stdout" | grep -qx "Couldn't open shapes.vga file." ||
    wt_fail "standard output: $(cat "$WT_WORK/stdout")"
grep -q '^Varkand 7.x Shapes Viewer' "$WT_WORK/stdout" || wt_fail "no banner: $(cat "$WT_WORK/stdout")"
wt_note "ok no archive: the message in a box, which is the key wait; status 1"

WT_CONTEXT="-f nosuch.vga"
(cd "$WT_WORK/fixture" && exec env MORVEL_SCALE=1 "$WT_VIEWER" -f nosuch.vga) >"$WT_WORK/stdout" 2>"$WT_WORK/stderr" \
    </dev/null &
WT_VIEWER_PID=$!
box=$(wait_box "morvel: Couldn't open specified file.") || exit 1
[ -z "$(timeout 5 xdotool search --all --onlyvisible --name '^morvel$' 2>/dev/null)" ] ||
    wt_fail "the window opened before the box was closed"
close_box "$box"
WT_WINDOW=$(wait_box morvel) || exit 1
timeout 5 xdotool mousemove --window "$WT_WINDOW" 1 1 windowfocus --sync "$WT_WINDOW" \
    >/dev/null 2>&1 || wt_fail "could not give the window the keyboard"
wt_keys 12 0 Return
wt_expect "$WT_WORK/expected.png" "$WT_WORK/fixture" 1 "0 Return"
wt_match fall-back "$WT_WORK/expected.png"
wt_keys 12 Escape
# The fall-back's message has no newline of its own: the banner follows it on its line.
wt_wait_status 0 Escape
grep -q "^Trying shapes.vga...Varkand 7.x Shapes Viewer" "$WT_WORK/stdout" ||
    wt_fail "standard output: $(cat "$WT_WORK/stdout")"
wt_note "ok -f nosuch.vga: the fall-back told in a box before the window"
