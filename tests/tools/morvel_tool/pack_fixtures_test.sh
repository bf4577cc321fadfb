#!/usr/bin/env bash
# export, pack, export again gives the same frame files and manifest for the window tests'
# fixture archive (all 256 colours, holes, empty and tile entries, 260 shapes), with a main
# and with an intro palette; and the packed archive checks whole.
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"
fixtures=$2

mkdir "$work/data" && "$fixtures" "$work/data" >/dev/null || fail "fixtures"
for palette in "--palette $work/data/palettes.flx:2" "--intro $work/data/intropal.dat:1"; do
    rm -rf "$work/one" "$work/two" "$work/packed.vga"
    # shellcheck disable=SC2086 # the option and its value are two words
    "$tool" export "$work/data/shapes.vga" --out "$work/one" $palette >/dev/null 2>&1 ||
        fail "export ($palette)"
    "$tool" pack "$work/one" --out "$work/packed.vga" >/dev/null 2>"$work/err" ||
        fail "pack ($palette): $(cat "$work/err")"
    "$tool" check "$work/packed.vga" >/dev/null || fail "the packed archive does not check"
    # shellcheck disable=SC2086
    "$tool" export "$work/packed.vga" --out "$work/two" $palette >/dev/null 2>&1 ||
        fail "export of the packed archive ($palette)"
    diff <(grep -v '"archive"' "$work/one/manifest.json") \
        <(grep -v '"archive"' "$work/two/manifest.json") >/dev/null ||
        fail "the manifests differ ($palette)"
    diff -r -x manifest.json "$work/one" "$work/two" >/dev/null || fail "frame files differ ($palette)"
    [ "$(stat -c %s "$work/packed.vga")" -le "$(stat -c %s "$work/data/shapes.vga")" ] ||
        fail "the packed archive is larger than the original"
done
echo "pack fixtures: ok"
