#!/bin/bash
# The real viewer in a window, compared pixel for pixel with the in-memory screen: for each
# key script of tests/displays/window/cases.txt it runs BUILD/morvel in a private Xvfb, types the keys
# with xdotool, waits until the window has settled and compares every pixel of a screenshot
# of the window with what morvel-memshot shows after the same keys (enlarged by repeating
# pixels at MORVEL_SCALE=N). Then Escape (after the keys that lead back to the browsing loop,
# where a script stops at a prompt) must end the viewer with status 0 and the banner.
#
#   tests/displays/window/compare.sh BUILD_DIR [CASE_PATTERN]
#
# CASE_PATTERN (a bash pattern, e.g. 'load-*') runs only the matching cases. A failure keeps
# expected.png, seen.png and diff.png in BUILD_DIR/window-failures/CASE/ and names them.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/window/lib.sh
. "$here/lib.sh"

wt_init window_compare "${1:-}"
pattern=${2:-*}
# Large enough for 640 x 480 at scale 3.
wt_start_x 2048x1536
wt_data

# run_case NAME DATA SETTINGS ARGS KEYS END
run_case() {
    local name=$1 data=$2 settings=$3 args=$4 keys=$5 end=${6:-Escape}
    local scale="" delay=12 ahead=no env=() word names
    for word in $settings; do
        case $word in
        delay=*) delay=${word#delay=} ;;
        ahead) ahead=yes ;;
        MORVEL_SCALE=*)
            scale=${word#*=}
            env+=("$word")
            ;;
        *) env+=("$word") ;;
        esac
    done
    WT_CONTEXT="case $name: data $data, settings $settings, arguments $args, keys $keys"
    [ -n "$scale" ] || wt_fail "$name: no MORVEL_SCALE in its settings"
    [ -d "$WT_WORK/$data" ] || wt_fail "$name: no data set called $data"
    [ "$args" = - ] && args=""
    # shellcheck disable=SC2086 # keys and arguments are words on purpose
    names=$(wt_key_names $keys) || exit 1
    # shellcheck disable=SC2086
    wt_expect "$WT_WORK/expected.png" "$WT_WORK/$data" "$scale" "$names" $args
    # shellcheck disable=SC2086
    wt_start_viewer "$WT_WORK/$data" "${env[*]}" $args
    [ "$ahead" = yes ] && { kill -STOP "$WT_VIEWER_PID" || wt_fail "$name: can't stop morvel"; }
    # shellcheck disable=SC2086
    wt_keys "$delay" $names
    [ "$ahead" = yes ] && { kill -CONT "$WT_VIEWER_PID" || wt_fail "$name: can't let morvel go on"; }
    wt_match "$name" "$WT_WORK/expected.png"
    # shellcheck disable=SC2086
    names=$(wt_key_names $end) || exit 1
    # shellcheck disable=SC2086
    wt_keys 12 $names
    wt_wait_exit "$end"
}

count=0
while IFS='|' read -r -u 4 name data settings args keys end; do
    name=$(wt_trim "$name")
    case $name in '' | '#'*) continue ;; esac
    # shellcheck disable=SC2254 # the pattern is a pattern on purpose
    case $name in $pattern) ;; *) continue ;; esac
    run_case "$name" "$(wt_trim "$data")" "$(wt_trim "$settings")" "$(wt_trim "$args")" "$(wt_trim "$keys")" \
        "$(wt_trim "$end")"
    count=$((count + 1))
    wt_note "ok $name"
done 4<"$here/cases.txt"

[ "$count" -gt 0 ] || wt_fail "no case matches $pattern"
wt_note "all $count key scripts: the window showed exactly the in-memory screen"
