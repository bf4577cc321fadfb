#!/usr/bin/env bash
# The real morvel-tool prints names from its input with every terminal control escaped: a
# manifest's file name that would retitle the window, write the clipboard (OSC 52) and clear
# the screen; archive paths holding ESC, BEL, a C1 CSI and a byte that is no UTF-8, in check,
# info (its JSON with \u escapes), sheet and a usage error. Each output is compared byte for byte with what it must be.
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"

# expect WHAT FILE TEXT: FILE holds exactly TEXT (printf's %b: \n ends a line; the escapes the
# tool writes are given as \\x1b and so on).
expect() {
    printf '%b' "$3" >"$work/expected"
    cmp -s "$2" "$work/expected" ||
        fail "$1: got $(od -c "$2" | head -n 8), expected $(od -c "$work/expected" | head -n 8)"
}

"$tool" demo "$work/demo" >/dev/null || fail "demo"

# 1. pack: the manifest's file name, in the error that it can't be read.
mkdir "$work/ex"
printf '%s' '{"entry_count": 1, "palette": {"builtin": "grey"}, "frames": [{"shape": 0, "frame": 0,
 "file": "\u001b]0;PWNED\u0007\u001b]52;c;cHduZWQ=\u0007\u001b[2J.png", "width": 1, "height": 1,
 "hot_x": 0, "hot_y": 0}]}' >"$work/ex/manifest.json"
"$tool" pack "$work/ex" --out "$work/out.vga" >"$work/out" 2>"$work/err"
[[ $? == 1 ]] || fail "pack: status not 1"
expect "pack" "$work/err" "morvel-tool: $work/ex/\\\\x1b]0;PWNED\\\\x07\\\\x1b]52;c;cHduZWQ=\\\\x07\\\\x1b[2J.png: No such file or directory: nothing written\n"

# 2. check and info: an archive whose name holds ESC, BEL, U+009B (CSI) and the byte 0xFF.
hostile=$'\e]0;T\a\xc2\x9b2J\xff.vga'
shown='\\x1b]0;T\\x07\\xc2\\x9b2J\\xff.vga'
cp "$work/demo/shapes.vga" "$work/$hostile"
size=$(stat -c %s "$work/$hostile")
entries=$("$tool" check "$work/demo/shapes.vga" | sed -E 's/.*: ok, ([0-9]+) entries/\1/')
"$tool" check "$work/$hostile" >"$work/out" 2>"$work/err" || fail "check: $(cat "$work/err")"
expect "check" "$work/out" "$work/$shown: ok, $entries entries\n"
"$tool" info "$work/$hostile" >"$work/out" 2>"$work/err" || fail "info: $(cat "$work/err")"
head -n 1 "$work/out" >"$work/first"
expect "info" "$work/first" "$work/$shown: $entries entries, $size bytes\n"
"$tool" info --json "$work/$hostile" >"$work/out" 2>"$work/err" || fail "info --json"
grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/out") && fail "info --json: a control character"
grep -qF "{\"archive\":\"$work/\\u001b]0;T\\u0007\\u009b2J\\ufffd.vga\"," "$work/out" ||
    fail "info --json: $(head -c 200 "$work/out")"
"$tool" info "$work/missing-$hostile" >"$work/out" 2>"$work/err"
[[ $? == 1 ]] || fail "info of a missing file: status not 1"
grep -q $'\e' "$work/err" && fail "info of a missing file: ESC on stderr"
grep -qF "can't read $work/missing-$(printf '%b' "$shown"):" "$work/err" ||
    fail "info of a missing file: $(cat "$work/err")"

# 3. sheet: its line on stdout names the picture written.
"$tool" sheet "$work/demo/shapes.vga" --palette "$work/demo/palettes.flx" --shapes 0-3 \
    --out "$work/$hostile.png" >"$work/out" 2>"$work/err" || fail "sheet: $(cat "$work/err")"
grep -q $'\e' "$work/out" && fail "sheet: ESC on stdout"
grep -qF "written to $work/$(printf '%b' "$shown").png" "$work/out" || fail "sheet: $(cat "$work/out")"

# 4. A usage error quotes the option it doesn't know.
"$tool" info "$work/demo/shapes.vga" $'--b\e[2J\a' >"$work/out" 2>"$work/err"
[[ $? == 2 ]] || fail "usage error: status not 2"
grep -q $'\e\|\a' "$work/err" && fail "usage error: control characters on stderr"
grep -qF 'b\x1b[2J\x07' "$work/err" || fail "usage error: $(cat "$work/err")"

echo "escaped names: ok"
