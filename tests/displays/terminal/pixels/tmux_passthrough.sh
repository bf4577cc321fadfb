#!/bin/bash
# The real viewer in tmux inside real pixel terminals: kitty and xterm (a VT340 with 256
# colour registers) in a private Xvfb, each running a private tmux server with its status
# line on, the viewer in its pane left to choose its protocol. With allow-passthrough on, the
# pane must show the picture in the terminal's own protocol, every pixel as the in-memory
# screen after the same keys (kitty exactly, xterm within 2 levels), placed in the pane at the
# scale the pane's pixel size allows, the viewer's status lines in it and tmux's status line
# still drawn; after Esc the picture is gone. With tmux's status line at the top, the picture
# is one row lower, in the pane. With allow-passthrough off, symbols (the status lines as
# letters). Either way the terminal's modes (stty -g) are as before.
#
#   tests/displays/terminal/pixels/tmux_passthrough.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/pixels/lib.sh
. "$here/lib.sh"

px_init terminal_tmux_passthrough "${1:-}"
command -v tmux >/dev/null || wt_fail "tmux is not installed (scripts/setup.sh)"
wt_start_x 1280x1024
wt_demo_data
SOCKET=$WT_WORK/tmux.sock
# The pane: the terminal's 1080 x 676 pixels less tmux's status row; 320 x 200 fits at 3.
SCALE=3
KEYS="1 5 Return plus plus"

tmux_cleanup() {
    timeout 5 tmux -S "$SOCKET" kill-server >/dev/null 2>&1
    px_cleanup
}
trap tmux_cleanup EXIT

px_expect "$WT_WORK/expected.ppm" "$WT_WORK/demo" "$KEYS"
# terminal, pass-through, where tmux's status line is
for run in "kitty on bottom" "kitty off bottom" "xterm on bottom" "xterm off bottom" \
    "kitty on top"; do
    read -r terminal passthrough position <<<"$run"
    tolerance=0
    [ "$terminal" = xterm ] && tolerance=2
    name=$terminal-tmux-passthrough-$passthrough-status-$position
    WT_CONTEXT=$name
    wt_kill_tmux "$SOCKET"
    rm -f "$WT_WORK"/{before,after,status,viewer.pid,stderr}
    printf '%s\n' 'set -g status on' "set -g status-position $position" \
        "set -g allow-passthrough $passthrough" 'set -g default-terminal tmux-256color' \
        "set -g status-format[0] ''" \
        >"$WT_WORK/tmux.conf"
    rm -f "$WT_WORK/not-ready"
    {
        printf 'cd %q || exit 99\n' "$WT_WORK/demo"
        # kitty's first answers through the pass-through may come later than the viewer
        # waits for them: the viewer starts once kitty has answered one.
        [ "$terminal" = kitty ] && [ "$passthrough" = on ] &&
            printf 'python3 %q 10 || : >%q\n' "$here/terminal_ready.py" "$WT_WORK/not-ready"
        printf 'stty -g >%q\n' "$WT_WORK/before"
        # shellcheck disable=SC2016 # expanded by the inner shell
        printf 'sh -c %q sh %q %q %q\n' \
            'echo $$ >"$1"; exec env -u DISPLAY -u MORVEL_TERMINAL "$2" 2>"$3"' \
            "$WT_WORK/viewer.pid" "$WT_VIEWER" "$WT_WORK/stderr"
        printf 'echo $? >%q\n' "$WT_WORK/status"
        printf 'stty -g >%q\n' "$WT_WORK/after"
        printf 'exec sleep 600\n'
    } >"$WT_WORK/pane.sh"
    px_start "$terminal" "$WT_WORK" \
        "tmux -S '$SOCKET' -f '$WT_WORK/tmux.conf' new-session -s morvel 'bash $WT_WORK/pane.sh'"
    px_wait_raw "$name"
    [ -e "$WT_WORK/not-ready" ] && wt_fail "$name: kitty did not answer through tmux within 10 s"
    for key in $KEYS; do
        case $key in
        Return) timeout 5 tmux -S "$SOCKET" send-keys -t morvel Enter ;;
        plus) timeout 5 tmux -S "$SOCKET" send-keys -t morvel -l + ;;
        *) timeout 5 tmux -S "$SOCKET" send-keys -t morvel -l "$key" ;;
        esac || wt_fail "tmux send-keys failed"
    done
    rows=$(timeout 5 tmux -S "$SOCKET" display-message -p -t morvel '#{pane_height}')
    if [ "$passthrough" = on ]; then
        # The terminal's cell height: its 676 pixel rows hold the pane and the status row.
        cell=$((PX_ROWS * 13 / (rows + 1)))
        top=0 y=$((rows * cell + cell / 2))
        [ "$position" = top ] && top=$cell y=$((cell / 2))
        px_match "$name" "$WT_WORK/expected.ppm" "$SCALE" "$tolerance" 0 "$top"
        # tmux's status row, without texts at its ends: the same colour at its left and right
        # end (the picture, 960 pixels wide, reaches neither end's column 1000), not black.
        left=$(convert "$WT_WORK/seen.ppm" -crop "1x1+2+$y" -format '%[hex:u.p]' info:)
        right=$(convert "$WT_WORK/seen.ppm" -crop "1x1+1000+$y" -format '%[hex:u.p]' info:)
        [ "$left" = "$right" ] && [ "$left" != 000000 ] ||
            wt_fail "$name: tmux's status line is not drawn at y $y ($left, $right)"
    else
        deadline=$((SECONDS + WT_SETTLE_SECONDS))
        until timeout 5 tmux -S "$SOCKET" capture-pane -p -t morvel | grep -q '^f:2/3 '; do
            wt_before "$deadline" ||
                wt_fail "$name: no status lines as letters: $(timeout 5 tmux -S "$SOCKET" capture-pane -p -t morvel | tail -n 4)"
            sleep "$WT_POLL"
        done
    fi
    timeout 5 tmux -S "$SOCKET" send-keys -t morvel Escape || wt_fail "tmux send-keys failed"
    px_wait_exit "$name" "$WT_WORK/after"
    cmp -s "$WT_WORK/before" "$WT_WORK/after" ||
        wt_fail "$name: the terminal's modes changed: $(cat "$WT_WORK/before") -> $(cat "$WT_WORK/after")"
    if [ "$passthrough" = on ]; then
        # The picture is gone once the viewer has left.
        deadline=$((SECONDS + WT_SETTLE_SECONDS))
        while px_shot "$WT_WORK/gone.ppm" &&
            "$PX_MATCH" "$WT_WORK/expected.ppm" "$WT_WORK/gone.ppm" "$SCALE" 40 0 "$top" >/dev/null; do
            wt_before "$deadline" || wt_fail "$name: the picture stayed after the viewer left"
            sleep "$WT_POLL"
        done
    fi
    px_stop
    wt_note "ok $name"
done
