#!/usr/bin/env bash
# Frames edited by ImageMagick, as a modder's editor would, then packed by the real morvel-tool:
# a pixel given another palette colour, colours the palette lacks (each told with the index it
# became, the distance and its pixels; --strict refuses them), a picture flattened onto white
# (its holes told as covered now, with and without --base), a picture made 40 % transparent
# (its pixels told as made transparent) and a resized picture refused.
#   imagemagick_round_trip_test.sh MORVEL_TOOL
set -euo pipefail
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"
command -v convert >/dev/null || fail "ImageMagick's convert is not installed"
cd "$work"
"$tool" demo demo >/dev/null
# The first frame with holes: shape, frame, its PNG and how many pixels no span covers.
"$tool" export demo/shapes.vga --out all --palette demo/palettes.flx >/dev/null 2>&1
read -r shape frame file uncovered < <(jq -r \
  '[.frames[] | select(.uncovered > 0)][0] | "\(.shape) \(.frame) \(.file) \(.uncovered)"' \
  all/manifest.json)
"$tool" export demo/shapes.vga --out edit --shapes "$shape" --palette demo/palettes.flx \
  >/dev/null 2>&1
cp "edit/$file" original.png
size=$(identify -format '%wx%h' original.png)

# pack_edit NAME ARGS...: packs the folder over the demo archive into NAME.vga.
pack_edit() {
  local name=$1
  shift
  "$tool" pack edit --base demo/shapes.vga --out "$name.vga" "$@" 2>"$name.err" >"$name.out"
}
# The colour of pixel X,Y of the frame as a new export of ARCHIVE draws it, as RRGGBB.
colour_at() { # ARCHIVE X Y
  rm -rf again
  "$tool" export "$1" --out again --shapes "$shape" --frames "$frame" \
    --palette demo/palettes.flx >/dev/null 2>&1
  convert "again/$file" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}
# Colour INDEX of the frame's palette (the demo's palette 0), as #rrggbb.
palette_colour() {
  python3 -c "
import sys
data = open('original.png', 'rb').read()
pos = 8
while pos < len(data):
    n = int.from_bytes(data[pos:pos + 4], 'big')
    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
    pos += 12 + n
    if kind == b'PLTE':
        i = int(sys.argv[1])
        print('#%02x%02x%02x' % tuple(body[3 * i:3 * i + 3]))" "$1"
}

# 1. A pixel given another colour of the palette: that colour, no note, only that entry packed.
read -r x y < <(convert original.png -alpha extract txt: |
  awk -F'[,: ]+' 'NR > 1 && $0 ~ /#FFFFFF/ {print $1, $2; exit}') # the first covered pixel
[[ -n ${y:-} ]] || fail "the frame has no covered pixel"
old=$(colour_at demo/shapes.vga "$x" "$y")
new=$(palette_colour 200)
[[ ${new#\#} != "${old,,}" ]] || new=$(palette_colour 201)
convert original.png -fill "$new" -draw "point $x,$y" "edit/$file"
pack_edit pixel || fail "pixel: $(cat pixel.err)"
grep -q ": 1 packed, 0 unchanged, 123 copied" pixel.out || fail "pixel: $(cat pixel.out)"
! grep -q "nearest" pixel.err || fail "pixel: a colour of the palette told as another"
got=$(colour_at pixel.vga "$x" "$y")
[[ ${got,,} == "${new#\#}" ]] || fail "pixel: $got, not $new"

# 2. Two colours the palette lacks, in RGBA: each told with its index, distance and pixels.
convert original.png -fill '#123456' -draw "point $x,$y" -fill '#123456' \
  -draw "point $((x + 1)),$y" -fill '#fe01fe' -draw "point $x,$((y + 1))" "PNG32:edit/$file"
pack_edit colours || fail "colours: $(cat colours.err)"
grep -q "shape $shape frame $frame ($file): 3 pixels given the nearest palette colour:" \
  colours.err || fail "colours: $(cat colours.err)"
grep -Eq '^  #123456 became colour [0-9]+ \(#[0-9a-f]{6}\), distance [0-9]+\.[0-9]: 2 pixels$' \
  colours.err || fail "colours: $(cat colours.err)"
grep -Eq '^  #fe01fe became colour [0-9]+ \(#[0-9a-f]{6}\), distance [0-9]+\.[0-9]: 1 pixel$' \
  colours.err || fail "colours: $(cat colours.err)"
# --strict refuses them and writes nothing.
set +e
pack_edit strict --strict
status=$?
set -e
[[ $status == 1 ]] || fail "strict: status $status"
grep -q "3 pixels given the nearest palette colour (--strict)" strict.err ||
  fail "strict: $(cat strict.err)"
[[ ! -e strict.vga ]] || fail "strict: an archive was written"

# 3. Flattened onto white: every hole is covered now, told against the base and, without a
# base, against the count export wrote.
convert original.png -background white -flatten "edit/$file"
pack_edit flat || fail "flat: $(cat flat.err)"
grep -q "($file): $uncovered uncovered pixels are now covered" flat.err ||
  fail "flat: $(cat flat.err)"
"$tool" pack edit --empty-others --out flat-alone.vga 2>flat-alone.err >/dev/null ||
  fail "flat without a base: $(cat flat-alone.err)"
grep -q "($file): $uncovered uncovered pixels are now covered" flat-alone.err ||
  fail "flat without a base: $(cat flat-alone.err)"

# 4. The whole picture at 40 % alpha: every pixel left uncovered, and told.
convert original.png -alpha set -channel A -evaluate set 40% +channel "PNG32:edit/$file"
pack_edit faded || fail "faded: $(cat faded.err)"
pixels=$(( ${size%x*} * ${size#*x} ))
grep -q "shape $shape frame $frame ($file): $pixels pixels of alpha below one half made wholly transparent" \
  faded.err || fail "faded: $(cat faded.err)"

# 5. Resized: refused, naming the file, both sizes, and nothing written.
convert original.png -resize 110% "edit/$file"
set +e
pack_edit resized
status=$?
set -e
[[ $status == 1 ]] || fail "resized: status $status"
resized=$(identify -format '%wx%h' "edit/$file")
grep -q "edit/$file: the image is $resized, but manifest.json gives shape $shape frame $frame a box of $size" \
  resized.err || fail "resized: $(cat resized.err)"
[[ ! -e resized.vga ]] || fail "resized: an archive was written"
echo "ImageMagick round trips: ok"
