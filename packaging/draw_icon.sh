#!/usr/bin/env bash
# Draws morvel's icon: frame 0 of the demo data set's spinning star (shape 2, 64x64 pixels),
# exported by morvel-tool in the demo palette and scaled to each size by nearest neighbour,
# so the icon keeps the hard pixels of the viewer's own picture.
#   draw_icon.sh MORVEL_TOOL DEMO_DIR OUT_DIR SIZE...
# writes OUT_DIR/NxN/morvel.png for every SIZE.
set -euo pipefail
tool=$1
demo=$2
out=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" export "$demo/shapes.vga" --out "$work" --shapes 2 --frames 0 \
  --palette "$demo/palettes.flx:0" >/dev/null
frame=$work/shape00002_frame000.png
[ -f "$frame" ] || {
  echo "draw_icon: morvel-tool wrote no $frame" >&2
  exit 1
}

for size in "$@"; do
  mkdir -p "$out/${size}x${size}"
  # -sample scales by nearest neighbour; -strip and the excluded chunks keep dates out of the
  # file, so the same build gives the same icon.
  convert "$frame" -sample "${size}x${size}!" -strip -define png:exclude-chunks=date,time \
    "PNG32:$out/${size}x${size}/morvel.png"
done
