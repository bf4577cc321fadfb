#!/usr/bin/env bash
# The real morvel-tool program on the demo data set: every PNG it writes is accepted by two
# independent readers (pngcheck and ImageMagick's identify), exit statuses are 0, 1 and 2 as
# documented, and the progress bar appears on a terminal only.
set -euo pipefail
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"
status_of() {
  set +e
  "$@" >/dev/null 2>&1
  local s=$?
  set -e
  echo "$s"
}
for program in pngcheck identify script; do
  command -v "$program" >/dev/null || fail "$program is not installed"
done

"$tool" demo "$work/demo" >/dev/null
demo=$work/demo
"$tool" check "$demo/shapes.vga" >/dev/null || fail "check rejects the demo data set"

"$tool" export "$demo/shapes.vga" --out "$work/png" --palette "$demo/palettes.flx" >/dev/null \
  2>"$work/export.err" || fail "export failed: $(cat "$work/export.err")"
if grep -q $'\r' "$work/export.err"; then
  fail "a progress bar was written to a standard error that is not a terminal"
fi
"$tool" export "$demo/shapes.vga" --out "$work/rotated" --rotated --opaque \
  --intro "$demo/intropal.dat:0" >/dev/null 2>&1 || fail "rotated opaque export failed"
"$tool" sheet "$demo/shapes.vga" --out "$work/sheet.png" --frames all >/dev/null 2>&1 ||
  fail "sheet failed"
"$tool" palette "$demo/palettes.flx" --index 1 --out "$work/swatch.png" >/dev/null ||
  fail "palette failed"

for dir in "$work/png" "$work/rotated"; do
  # frames, and the masks of opaque frames with holes
  listed=$(grep -cE '"(file|mask)": "shape' "$dir/manifest.json")
  files=("$dir"/*.png)
  [ "${#files[@]}" -eq "$listed" ] || fail "$dir: ${#files[@]} PNG files, manifest lists $listed"
  [ "$listed" -gt 100 ] || fail "$dir: only $listed frames exported"
  pngcheck -q "${files[@]}" >"$work/pngcheck.out" 2>&1 || fail "pngcheck: $(head -5 "$work/pngcheck.out")"
  identify -format '%m\n' "${files[@]}" >"$work/identify.out" 2>&1 || fail "identify: $(head -5 "$work/identify.out")"
  if grep -vqx PNG "$work/identify.out"; then
    fail "identify: $(grep -vx PNG "$work/identify.out" | head -3)"
  fi
done
pngcheck -q "$work/sheet.png" "$work/swatch.png" >/dev/null || fail "pngcheck rejects the sheet or the swatch"
[ "$(identify -format '%w %h' "$work/swatch.png")" = "256 256" ] || fail "the swatch is not 256 x 256"
# the swatch is palette-coded, the first export's frames too
pngcheck "$work/swatch.png" | grep -q 'palette' || fail "the swatch is not an indexed PNG"
pngcheck "$work/png/shape00000_frame000.png" | grep -q 'palette' || fail "frames are not indexed PNGs"

# exit statuses
head -c 1000 "$demo/shapes.vga" >"$work/cut.vga"
[ "$(status_of "$tool" check "$work/cut.vga")" = 1 ] || fail "check of a cut archive does not exit 1"
[ "$(status_of "$tool" info "$work/none.vga")" = 1 ] || fail "info of a missing file does not exit 1"
[ "$(status_of "$tool" export "$demo/shapes.vga")" = 2 ] || fail "export without --out does not exit 2"
[ "$(status_of "$tool" export "$demo/shapes.vga" --out "$work/png")" = 1 ] ||
  fail "export over existing files does not exit 1"
[ "$(status_of "$tool" info --help)" = 0 ] || fail "info --help does not exit 0"

# on a terminal, the progress bar shows
script -qefc "'$tool' export '$demo/shapes.vga' --out '$work/tty' --shapes 0-20" /dev/null \
  >"$work/tty.out" </dev/null || fail "export on a terminal failed"
grep -q 'exporting \[' "$work/tty.out" || fail "no progress bar on a terminal"


# - as a file: archives read from standard input, PNG written to standard output.
"$tool" info - <"$demo/shapes.vga" >"$work/info-stdin.txt" || fail "info - failed"
"$tool" info "$demo/shapes.vga" | sed '1s|^[^:]*:|-:|' | cmp -s - "$work/info-stdin.txt" ||
  fail "info - differs from info of the file"
# shellcheck disable=SC2002 # a pipe, which can't be read by position as a file can
cat "$demo/shapes.vga" | "$tool" check - "$demo/shapes.vga" >"$work/check-stdin.txt" ||
  fail "check - failed"
grep -qx -- '-: ok, 124 entries' "$work/check-stdin.txt" || fail "check -: $(cat "$work/check-stdin.txt")"
[ "$(status_of "$tool" check - <"$demo/palettes.flx")" = 1 ] || fail "check - of a palette file"
"$tool" sheet "$demo/shapes.vga" -o - --shapes 0-9 >"$work/stdout-sheet.png" 2>/dev/null ||
  fail "sheet -o - failed"
"$tool" palette "$demo/palettes.flx" -o - >"$work/stdout-swatch.png" || fail "palette -o - failed"
"$tool" export "$demo/shapes.vga" -o - --shapes 15 --frames 2 --palette "$demo/palettes.flx" \
  >"$work/stdout-frame.png" || fail "export -o - of one frame failed"
pngcheck -q "$work/stdout-sheet.png" "$work/stdout-swatch.png" "$work/stdout-frame.png" \
  >/dev/null || fail "pngcheck rejects a PNG written to standard output"
cmp -s "$work/stdout-frame.png" "$work/png/shape00015_frame002.png" ||
  fail "export -o - is not the frame export writes into a folder"
[ "$(status_of "$tool" export "$demo/shapes.vga" -o - --shapes 15)" = 2 ] ||
  fail "export -o - of several frames is not a usage error"

# --fit packs cells by their own sizes into a smaller sheet; --fast writes larger files.
"$tool" sheet "$demo/shapes.vga" -o "$work/fit.png" --fit -q || fail "sheet --fit failed"
"$tool" sheet "$demo/shapes.vga" -o "$work/sheet-first.png" -q || fail "sheet failed"
area() { identify -format '%w %h' "$1" | awk '{print $1 * $2}'; }
fit=$(area "$work/fit.png")
grid=$(area "$work/sheet-first.png")
[ "$fit" -lt $((grid / 2)) ] || fail "sheet --fit: $fit pixels, the grid $grid"
"$tool" sheet "$demo/shapes.vga" -o "$work/fast.png" --fast -q || fail "sheet --fast failed"
[ "$(stat -c %s "$work/fast.png")" -gt "$(stat -c %s "$work/sheet-first.png")" ] ||
  fail "--fast does not trade size for speed"
pngcheck -q "$work/fit.png" "$work/fast.png" >/dev/null || fail "pngcheck rejects --fit or --fast"
echo "png files: ok"
