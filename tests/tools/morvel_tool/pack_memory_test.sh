#!/usr/bin/env bash
# pack's memory is bounded, and running out of it is an error, not an abort. Under ulimit -v:
# a manifest of 16 MB of "[" and one of four million empty objects are refused before they are
# parsed; sixteen legal frames of 4096x4096 pack on every core within the workers' budget
# (the peak, from /usr/bin/time, stays far below the 1.3 GB they took on 15 cores when every
# core held a frame); and under a limit too small for one such frame, pack says which file it
# could not hold, with status 1, and writes nothing.
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"
for program in convert /usr/bin/time; do
    command -v "$program" >/dev/null || fail "$program is not installed"
done

# limited KB OUTPUT COMMAND...: COMMAND under ulimit -v KB, its stdout and stderr in
# OUTPUT.out and OUTPUT.err, its peak resident size (KB) in OUTPUT.peak; returns its status.
limited() {
    local limit=$1 output=$2
    shift 2
    (ulimit -v "$limit" && exec /usr/bin/time -o "$output.peak" -f %M "$@") \
        >"$output.out" 2>"$output.err"
}

# nothing_written NAME: no archive and no temporary file in the scratch folder.
nothing_written() {
    [[ -z $(ls -A "$work/out") ]] || fail "$1: left behind: $(ls -A "$work/out")"
}
mkdir "$work/out"

# 1. Manifests that would take gigabytes to parse.
mkdir "$work/deep" "$work/many"
head -c $((16 << 20)) /dev/zero | tr '\0' '[' >"$work/deep/manifest.json"
{
    printf '['
    head -c $((4 << 20)) /dev/zero | sed 's/\x00/{},/g'
    printf '{}]'
} >"$work/many/manifest.json"
for case in "deep:nested more than 16 levels deep at byte 16, more than a manifest may be" \
    "many:more than 4194304 values, more than a manifest may have"; do
    name=${case%%:*}
    limited 1000000 "$work/$name" "$tool" pack "$work/$name" --out "$work/out/x.vga"
    status=$?
    [[ $status == 1 ]] || fail "$name: status $status, not 1: $(cat "$work/$name.err")"
    grep -qF "$work/$name/manifest.json: ${case#*:}: nothing written" "$work/$name.err" ||
        fail "$name: $(cat "$work/$name.err")"
    nothing_written "$name"
done

# 2. Sixteen frames of 4096x4096 RGBA (a smooth ramp: a small folder, large pictures), one
# entry each, in the built-in grey palette.
mkdir "$work/big"
convert -size 4096x4096 gradient:black-white -rotate 90 -depth 8 PNG32:"$work/big/f0.png" ||
    fail "convert"
for i in $(seq 1 15); do cp "$work/big/f0.png" "$work/big/f$i.png"; done
entries=""
frames=""
for i in $(seq 0 15); do
    entries+="${entries:+, }{\"shape\": $i, \"encoding\": \"span-coded\", \"frames\": 1}"
    frames+="${frames:+, }{\"shape\": $i, \"frame\": 0, \"file\": \"f$i.png\", \"width\": 4096,"
    frames+=" \"height\": 4096, \"hot_x\": 0, \"hot_y\": 0}"
done
printf '{"entry_count": 16, "palette": {"builtin": "grey"}, "entries": [%s], "frames": [%s]}' \
    "$entries" "$frames" >"$work/big/manifest.json"

limited 1000000 "$work/fit" "$tool" pack "$work/big" --out "$work/out/big.vga"
status=$?
[[ $status == 0 ]] || fail "16 frames under 1 GB: status $status: $(cat "$work/fit.err")"
"$tool" check "$work/out/big.vga" >/dev/null || fail "16 frames: the archive does not check"
peak=$(tail -n 1 "$work/fit.peak")
[[ $peak -lt 700000 ]] || fail "16 frames: a peak of $peak KB, over the budget of 512 MB"
rm "$work/out/big.vga"

limited 100000 "$work/small" "$tool" pack "$work/big" --out "$work/out/big.vga"
status=$?
[[ $status == 1 ]] || fail "16 frames under 100 MB: status $status, not 1: $(cat "$work/small.err")"
grep -qE "^morvel-tool: $work/big/f[0-9]+\.png: not enough memory for its 4096x4096 pixels: nothing written$" \
    "$work/small.err" || fail "16 frames under 100 MB: $(cat "$work/small.err")"
nothing_written "16 frames under 100 MB"

# 3. Many frames of one shape: 40 frames of 4096x4096, one visible pixel each, all from one
# small PNG. Frames are encoded one at a time, so the peak is that of one frame, not forty
# (which took 33 MB a frame, 1.3 GB here, and failed under the limit).
mkdir "$work/one"
convert -size 4096x4096 xc:none -fill white -draw 'point 5,5' PNG32:"$work/one/f.png" ||
    fail "convert"
frames=""
for i in $(seq 0 39); do
    frames+="${frames:+, }{\"shape\": 0, \"frame\": $i, \"file\": \"f.png\", \"width\": 4096,"
    frames+=" \"height\": 4096, \"hot_x\": 0, \"hot_y\": 0}"
done
printf '{"entry_count": 1, "palette": {"builtin": "grey"}, "entries": [{"shape": 0, "encoding": "span-coded", "frames": 40}], "frames": [%s]}' \
    "$frames" >"$work/one/manifest.json"
limited 1000000 "$work/one" "$tool" pack "$work/one" --out "$work/out/one.vga"
status=$?
[[ $status == 0 ]] || fail "40 frames of one shape under 1 GB: status $status: $(cat "$work/one.err")"
[[ $("$tool" info "$work/out/one.vga" | grep -c 'box 4096x4096') == 40 ]] ||
    fail "40 frames of one shape: $("$tool" info "$work/out/one.vga")"
one_peak=$(tail -n 1 "$work/one.peak")
[[ $one_peak -lt 400000 ]] || fail "40 frames of one shape: a peak of $one_peak KB"
rm "$work/out/one.vga"

echo "pack memory: ok (16 frames of 4096x4096 at a peak of $peak KB on $(nproc) cores; 40 of one shape at $one_peak KB)"
