#!/usr/bin/env bash
# Two exports into one folder at once never lose each other's work: with --force both finish
# and the manifest lists every PNG either wrote; without it one of them is refused before it
# writes anything, so that again every PNG in the folder is in the manifest.
#   concurrent_export_test.sh MORVEL_TOOL
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"

"$tool" demo "$work/demo" >/dev/null || fail "demo"
archive=$work/demo/shapes.vga
last=$(("$("$tool" info "$archive" | head -n 1 | sed 's/.*: \([0-9]*\) entries.*/\1/')" - 1))
half=$((last / 2))

# unlisted DIR: the frame PNGs in DIR that its manifest doesn't name, one a line.
unlisted() {
    comm -23 <(cd "$1" && find . -maxdepth 1 -name 'shape*_frame???.png' -printf '%f\n' | sort) \
        <(grep -o '"file": "[^"]*"' "$1/manifest.json" | sed 's/"file": "\(.*\)"/\1/' | sort)
}

for round in 1 2 3; do
    out=$work/force-$round
    "$tool" export "$archive" --out "$out" --shapes "0-$half" --force -q 2>"$work/a.err" &
    first=$!
    "$tool" export "$archive" --out "$out" --shapes "$((half + 1))-" --force -q 2>"$work/b.err" &
    second=$!
    wait "$first" || fail "round $round: the first export: $(cat "$work/a.err")"
    wait "$second" || fail "round $round: the second export: $(cat "$work/b.err")"
    missing=$(unlisted "$out")
    [[ -z $missing ]] || fail "round $round, --force: not in the manifest: $(echo "$missing" | head -n 3)"
    [[ $(grep -c '"shape": '"$last"',' "$out/manifest.json") -gt 0 ]] ||
        fail "round $round, --force: the last shape is not listed"

    out=$work/plain-$round
    "$tool" export "$archive" --out "$out" --shapes "0-$half" -q 2>"$work/a.err" &
    first=$!
    "$tool" export "$archive" --out "$out" --shapes "$((half + 1))-" -q 2>"$work/b.err" &
    second=$!
    wait "$first"
    a=$?
    wait "$second"
    b=$?
    [[ $((a + b)) == 1 ]] || fail "round $round, no --force: statuses $a and $b, not one refused"
    grep -q "already: nothing written" "$work/a.err" "$work/b.err" ||
        fail "round $round, no --force: $(cat "$work/a.err" "$work/b.err")"
    missing=$(unlisted "$out")
    [[ -z $missing ]] || fail "round $round, no --force: not in the manifest: $(echo "$missing" | head -n 3)"
done
echo "concurrent exports: ok"
