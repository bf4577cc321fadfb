#!/usr/bin/env bash
# The real morvel-tool never loses a modder's work: every refusal exits 1 naming the file and
# the field, and leaves the folder exactly as it was (the same names, the same bytes); every
# command that writes, under a full disk (a tmpfs, root only) and past the file size limit,
# keeps the old file and leaves no temporary file; a manifest's paths work from any folder.
#   no_loss_test.sh MORVEL_TOOL
set -uo pipefail
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"

# What a folder holds: every name with its type, and every file's bytes.
snapshot() {
  (cd "$1" && find . -printf '%p %y\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

# The working state every case starts from: the demo data set, an export of shape 15 with its
# palette, a sheet and a swatch made before.
base=$work/base
"$tool" demo "$base/demo" >/dev/null || fail "demo"
(cd "$base" && "$tool" export demo/shapes.vga --out edit --shapes 15 \
  --palette demo/palettes.flx >/dev/null 2>&1) || fail "export"
printf 'an old sheet\n' >"$base/s.png"
printf 'an old swatch\n' >"$base/swatch.png"
for _ in $(seq 30); do
  printf 'daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n'
done >"$base/passwd"

# refuse NAME STATUS 'MESSAGE|MESSAGE...' SETUP COMMAND...: in a fresh copy of the working
# state, after SETUP (shell text run there, may be ":"), COMMAND exits STATUS with every MESSAGE
# on standard error, and the folder is as it was.
refuse() {
  local name=$1 status=$2 messages=$3 setup=$4
  shift 4
  local dir=$work/case-$name
  cp -a "$base" "$dir"
  (cd "$dir" && eval "$setup") || fail "$name: setup"
  local before
  before=$(snapshot "$dir")
  (cd "$dir" && "$@") >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$status" ]] || fail "$name: exit status $got, not $status: $(cat "$work/err")"
  local message
  IFS='|' read -r -a list <<<"$messages"
  for message in "${list[@]}"; do
    grep -qF -- "$message" "$work/err" || fail "$name: no '$message' in: $(cat "$work/err")"
  done
  [[ $(wc -l <"$work/err") -le 3 ]] || fail "$name: more than three lines: $(cat "$work/err")"
  [[ $(snapshot "$dir") == "$before" ]] || fail "$name: the folder changed"
  rm -rf "$dir"
}

# Entries the manifest leaves out, without --base: over a new file and over the archive.
refuse pack_leaves_entries_out 1 \
  'edit/manifest.json: names 1 of the 124 entries|--base ARCHIVE|--empty-others|nothing written' \
  : "$tool" pack edit --out new.vga
refuse pack_over_the_archive_leaves_entries_out 1 \
  'edit/manifest.json: names 1 of the 124 entries|nothing written' \
  : "$tool" pack edit --out demo/shapes.vga --force
# --out naming an input of the pack, --force or not: its manifest, a picture, its palette
# (through a symbolic link to it too).
for case in "manifest:edit/manifest.json:its manifest" \
    "picture:edit/shape00015_frame000.png:the picture of shape 15 frame 0" \
    "palette:demo/palettes.flx:the palette it reads" \
    "linked_manifest:edit/../edit/manifest.json:its manifest"; do
  IFS=: read -r name out what <<<"$case"
  refuse "pack_over_its_input_$name" 1 "--out $out is $what|give another file|nothing written" \
    : "$tool" pack edit --base demo/shapes.vga --out "$out" --force
done
# A palette the manifest names that is nowhere to be found: the field and every place tried.
refuse pack_palette_not_found 1 \
  'edit/manifest.json: palette.file "gone/palettes.flx"|edit/gone/palettes.flx' \
  'jq ".palette.file = \"gone/palettes.flx\"" edit/manifest.json >m && mv m edit/manifest.json' \
  "$tool" pack edit --base demo/shapes.vga --out new.vga
# An export into the folder with other options would mix two exports in one manifest.
refuse export_merge_rotated 1 'edit/manifest.json: holds shapes 15|rotated|nothing written' \
  : "$tool" export demo/shapes.vga --out edit --shapes 16 --rotated --force \
  --palette demo/palettes.flx
refuse export_merge_other_palette 1 'edit/manifest.json: holds shapes 15|palette' \
  : "$tool" export demo/shapes.vga --out edit --shapes 16 --force --palette demo/palettes.flx:1

# A file given in the wrong place is named as such, with what to give instead.
refuse palette_intro_as_main 1 'demo/intropal.dat holds intro palettes|--intro' \
  : "$tool" palette demo/intropal.dat --out swatch.png --force
refuse palette_main_as_intro 1 'demo/palettes.flx holds main palettes|without --intro' \
  : "$tool" palette demo/palettes.flx --intro --out swatch.png --force
refuse palette_of_shapes 1 'demo/shapes.vga is not a palette file' \
  : "$tool" palette demo/shapes.vga --out swatch.png --force
refuse export_intro_as_main 1 'demo/intropal.dat holds intro palettes|--intro' \
  : "$tool" export demo/shapes.vga --out other --palette demo/intropal.dat
refuse info_of_palettes 1 'demo/palettes.flx: a palette file (5 entries of 768 bytes|--palette' \
  : "$tool" info demo/palettes.flx
refuse check_of_intro_palettes 1 'demo/intropal.dat: a palette file|--intro' \
  : "$tool" check demo/intropal.dat
refuse check_of_text 1 "passwd: not an FLX archive" : "$tool" check passwd
refuse sheet_of_palettes 1 'a palette file' : "$tool" sheet demo/palettes.flx --out s.png --force

# Paths in the manifest are relative to its folder: pack works from inside it, and from a
# folder the manifest was moved to.
(cd "$base/edit" && "$tool" pack . --base ../demo/shapes.vga --out ../x.vga >/dev/null 2>&1) ||
  fail "pack from inside the export folder"
cmp -s "$base/x.vga" "$base/demo/shapes.vga" || fail "pack from inside: not the archive"
rm "$base/x.vga"
# A manifest of an older export, its paths relative to where export ran, still packs there.
jq 'del(.paths) | .palette.file = "demo/palettes.flx"' "$base/edit/manifest.json" >"$work/old.json"
cp -a "$base" "$work/old"
cp "$work/old.json" "$work/old/edit/manifest.json"
(cd "$work/old" && "$tool" pack edit --base demo/shapes.vga --out x.vga >/dev/null 2>&1) ||
  fail "an older manifest no longer packs where it did"

# Every command that writes, over an old file, under a limit that makes the write fail.
# Each row: NAME|COMMAND, the command replacing an old file of the working state.
writer_cases=(
  "pack|$tool pack edit --base demo/shapes.vga --out new.vga --force"
  "export|$tool export demo/shapes.vga --out edit --shapes 15 --palette demo/palettes.flx --force"
  "sheet|$tool sheet demo/shapes.vga --out s.png --force"
  "palette|$tool palette demo/palettes.flx --out swatch.png --force"
  "demo|$tool demo demo --force"
)
printf 'the old archive\n' >"$base/new.vga"

# limited WHAT DIR COMMAND WRAP MESSAGE: in DIR, after WRAP (shell text), COMMAND (split at
# blanks) fails with status 1 and MESSAGE, and DIR is as it was.
limited() {
  local what=$1 dir=$2 command=$3 wrap=$4 message=$5
  local before
  before=$(snapshot "$dir")
  # shellcheck disable=SC2086
  (cd "$dir" && eval "$wrap" && exec $command) >/dev/null 2>"$work/err"
  local got=$?
  [[ $got == 1 ]] || fail "$what: exit status $got, not 1: $(cat "$work/err")"
  grep -qF "$message" "$work/err" || fail "$what: no '$message' in: $(cat "$work/err")"
  [[ $(snapshot "$dir") == "$before" ]] || fail "$what: the folder changed: $(cat "$work/err")"
}

for row in "${writer_cases[@]}"; do
  IFS='|' read -r name command <<<"$row"
  # Past the file size limit (512 bytes): every file written here is larger.
  dir=$work/limit-$name
  cp -a "$base" "$dir"
  limited "$name past the size limit" "$dir" "$command" "ulimit -f 1" "File too large"
  rm -rf "$dir"
done

skipped=0
mkdir "$work/small"
if mount -t tmpfs -o size=4m tmpfs "$work/small" 2>/dev/null; then
  mounted=$work/small
  for row in "${writer_cases[@]}"; do
    IFS='|' read -r name command <<<"$row"
    dir=$work/small/$name
    cp -a "$base" "$dir"
    # The disk full to the last block.
    dd if=/dev/zero of="$dir/filler" bs=4k 2>/dev/null
    limited "$name on a full disk" "$dir" "$command" ":" "No space left on device"
    rm -rf "$dir"
  done
  # An export whose pixels pass the free space is refused before its first file.
  mkdir "$work/small/room"
  dd if=/dev/zero of="$work/small/room/filler" bs=1M count=3 2>/dev/null
  "$tool" export "$base/demo/shapes.vga" --out "$work/small/room/all" \
    --palette "$base/demo/palettes.flx" >/dev/null 2>"$work/err"
  got=$?
  [[ $got == 1 ]] || fail "export beyond the free space: status $got: $(cat "$work/err")"
  grep -qE "No space left on device: the [0-9]+ frames to export hold up to [0-9]+ MB, and [0-9]+ MB are free there: nothing written" \
    "$work/err" || fail "export beyond the free space: $(cat "$work/err")"
  [[ -z $(ls -A "$work/small/room/all") ]] ||
    fail "export beyond the free space wrote $(find "$work/small/room/all" -mindepth 1 | head -n 3)"
  rm -rf "$work/small/room"
else
  echo "no tmpfs (not root?): the full-disk cases are skipped" >&2
  skipped=1
fi
[[ $skipped == 1 ]] && exit 77
echo "no loss: ok"
