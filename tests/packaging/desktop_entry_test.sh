#!/usr/bin/env bash
# The shipped desktop entry: desktop-file-validate finds nothing to say, and launched by GLib's
# launcher (what GNOME's file manager uses for "Open with") on archives whose paths hold spaces,
# quotes and shell characters, it starts the packaged viewer in the archive's folder with -f and
# the archive's path; without an archive, with no arguments where it was started.
# strace records the chdir and execve calls; the viewer itself then stops at once for want of a
# display.
#   desktop_entry_test.sh ROOT MORVEL_TOOL
set -euo pipefail
root=$(realpath "$1")
tool=$(realpath "$2")
entry=$root/usr/share/applications/morvel.desktop

fail() {
  echo "desktop_entry_test: $*" >&2
  exit 1
}

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate says: $report"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the packaged viewer is found as morvel.
mkdir "$work/bin"
ln -s "$root/usr/bin/morvel" "$work/bin/morvel"

# Runs the entry with the given arguments under strace; prints the chdir and execve calls that
# follow sh's start, one a line.
launch() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
    strace -f -qq -s 4096 -e trace=chdir,execve -o "$work/trace" \
    gio launch "$entry" "$@" >/dev/null 2>&1) || true
  sed -n '/execve("[^"]*\/sh"/,$p' "$work/trace" | sed -E -n 's/^[0-9]+ +((chdir|execve)\()/\1/p' |
    sed -E 's/, 0x[0-9a-f]+ \/\*.*//'
}

# A folder and an archive name for each case: spaces, both quotes, $, a backtick, a semicolon,
# a leading dash.
cases=(
  "plain|shapes.vga"
  "with spaces|my shapes.vga"
  "it's \"quoted\"|a 'b' \"c\".vga"
  "\$HOME \`id\`; echo|-f \$x;.vga"
)
for row in "${cases[@]}"; do
  folder=$work/archives/${row%%|*}
  archive=$folder/${row#*|}
  mkdir -p "$folder"
  "$tool" demo "$folder" >/dev/null
  [ "$archive" = "$folder/shapes.vga" ] || mv "$folder/shapes.vga" "$archive"

  calls=$(launch "$archive")
  # strace writes a path as a C string: backslash before quotes and backslashes.
  quoted() { sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' <<<"$1"; }
  chdir_line=$(grep -m1 '^chdir(' <<<"$calls") || fail "no chdir for $archive: $calls"
  [[ $chdir_line == "chdir(\"$(quoted "$folder")"* ]] ||
    fail "changed to the wrong folder for $archive: $chdir_line"
  [[ $chdir_line == *") = 0" ]] || fail "chdir failed for $archive: $chdir_line"
  exec_line=$(grep -m1 "^execve(\"$work/bin/morvel\"" <<<"$calls") ||
    fail "the viewer was not started for $archive: $calls"
  want="execve(\"$work/bin/morvel\", [\"morvel\", \"-f\", \"$(quoted "$archive")\"]"
  [ "$exec_line" = "$want" ] || fail "started as: $exec_line
wanted:     $want"
  # The folder change comes before the viewer starts.
  [ "$(grep -E -m1 -n '^chdir' <<<"$calls" | cut -d: -f1)" -lt \
    "$(grep -E -m1 -n '^execve\("[^"]*/bin/morvel' <<<"$calls" | cut -d: -f1)" ] ||
    fail "the viewer started before the folder change for $archive"
done

calls=$(launch)
grep -q '^chdir(' <<<"$calls" && fail "changed folder without an archive: $calls"
grep -qx "execve(\"$work/bin/morvel\", \[\"morvel\"\]" <<<"$calls" ||
  fail "without an archive the viewer was started as: $calls"
echo "desktop_entry_test: ok"
