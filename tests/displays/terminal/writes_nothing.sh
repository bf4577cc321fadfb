#!/bin/bash
# The viewer on the terminal writes nothing but to the terminal, and to the terminal only
# what changed: runs BUILD/morvel in a tmux pane under strace through a whole session
# (start-up, the browsing keys, palettes, help, "G", "L" with a good and a bad path, Esc) and
# fails if any file is opened for writing, created, truncated, renamed or removed (the rules
# of tests/viewer/trace_writes.sh), or if a key that changes no pixel (Home on the first shape)
# makes the viewer write anything at all. Afterwards the data files must be as they were.
#
#   tests/displays/terminal/writes_nothing.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/displays/terminal/tmux_lib.sh
. "$here/tmux_lib.sh"
# shellcheck source=tests/viewer/trace_writes.sh
. "$here/../../viewer/trace_writes.sh"
tt_init term_writes_nothing "${1:-}"
for tool in strace sha256sum; do
    command -v "$tool" >/dev/null || wt_fail "$tool is not installed"
done
# The leak checker of a sanitizer build can't run under a tracer (ptrace): it is left out here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cache=$WT_WORK/no-cache # nothing may be written anywhere, caches included
export XDG_CACHE_HOME=$cache

data=$WT_WORK/demo
wt_demo_data
mkdir -p "$data/more" && cp "$data/shapes.vga" "$data/more/other.vga" || wt_fail "copy failed"
(cd "$data" && sha256sum shapes.vga palettes.flx intropal.dat more/other.vga) >"$WT_WORK/sums" ||
    wt_fail "sha256sum failed"
names=$(wt_key_names 0 Return) || exit 1
wt_expect "$WT_WORK/expected.png" "$data" 1 "$names"
names=$(wt_key_names 0 Return Right) || exit 1
wt_expect "$WT_WORK/expected-right.png" "$data" 1 "$names"

trace=$WT_WORK/trace
TT_WRAP="strace -f -y -qq -o $trace -e trace=$TW_CALLS,read,write,poll"
tt_start 320 100 "$data" ""
tt_wait_screen "start-up"
tt_keys 0 Return
tt_match "first picture" "$WT_WORK/expected.png" 320 200

# Home on the first shape draws the same picture again: not a byte may go out for it. The
# next key is sent once the viewer waits again after reading Home, so that the two come in
# separate reads.
tt_keys Home
deadline=$((SECONDS + WT_SETTLE_SECONDS))
until grep -A3 'read(0<[^>]*>, "\\33\[1~"' "$trace" 2>/dev/null | grep -q 'poll('; do
    wt_before "$deadline" || wt_fail "Home was never read and waited after"
    sleep "$WT_POLL"
done
tt_keys Right
tt_match "after Home and Right" "$WT_WORK/expected-right.png" 320 200
home_writes=$(awk '/read\(0<[^>]*>, "\\33\[1~"/ { after = 1; next }
                   after && /read\(0</ { exit }
                   after && /write\(1</ { n++ }
                   END { print n + 0 }' "$trace")
[ "$home_writes" = 0 ] ||
    wt_fail "the viewer wrote $home_writes time(s) to the terminal after a key that changed no pixel"
# The wait for the next key is a poll() without a time limit: no timer wakes it.
wait_after_home=$(grep -A3 'read(0<[^>]*>, "\\33\[1~"' "$trace" | grep -m1 'poll(')
case $wait_after_home in
*', -1)'* | *', -1 <unfinished ...>'*) ;;
*) wt_fail "the key wait is not a poll without a time limit: $wait_after_home" ;;
esac

tt_keys Left Up Down Prior Next Home End plus minus F1 x question x asterisk slash P asterisk p \
    C R c r space space G 5 Return L type:more/other.vga Return 3 Return L type:nope.vga Return x \
    Right Escape
tt_wait_end "the session" 0
tt_banner "the session"

grep -E "^[0-9]+ +($(tr ',' '|' <<<"$TW_CALLS"))\(" "$trace" >"$WT_WORK/file-calls"
tw_violations "$WT_WORK/file-calls" "$WT_WORK/violations"
if [ -s "$WT_WORK/violations" ]; then
    sed 's/^/    /' "$WT_WORK/violations" >&2
    wt_fail "the viewer (or something it loaded) wrote, created, renamed or removed files"
fi
opened=$(grep -c '"shapes.vga", O_RDONLY\|"more/other.vga", O_RDONLY' "$trace")
[ "$opened" -ge 2 ] || wt_fail "the trace does not show both archives opened ($opened)"
(cd "$data" && sha256sum -c --quiet "$WT_WORK/sums") || wt_fail "a data file changed"
wt_note "ok ($(wc -l <"$WT_WORK/file-calls") file calls traced, none writes; nothing sent for an unchanged picture)"
