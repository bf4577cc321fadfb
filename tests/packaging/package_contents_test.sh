#!/usr/bin/env bash
# What the package holds and what it says of itself: exactly the expected files with their
# modes, the icon drawn from the demo shape, the dependencies dpkg-shlibdeps should have found
# (one package for each shared library the programs link, and nothing else), and the project's
# one version in the package, the programs, the pages and the changelog.
#   package_contents_test.sh DEB ROOT VERSION
set -euo pipefail
export LC_ALL=C
deb=$1
root=$2
version=$3

fail() {
  echo "package_contents_test: $*" >&2
  exit 1
}

[ "$(basename "$deb")" = "morvel_${version}_amd64.deb" ] || fail "package file $deb"

# The file list, with each file's mode and owner.
expected=$(
  sort <<LIST
-rwxr-xr-x root/root ./usr/bin/morvel
-rwxr-xr-x root/root ./usr/bin/morvel-tool
-rw-r--r-- root/root ./usr/share/applications/morvel.desktop
-rw-r--r-- root/root ./usr/share/bash-completion/completions/morvel
-rw-r--r-- root/root ./usr/share/bash-completion/completions/morvel-tool
-rw-r--r-- root/root ./usr/share/doc/morvel/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/morvel/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/morvel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/morvel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/morvel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/morvel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/morvel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/morvel.png
-rw-r--r-- root/root ./usr/share/man/man1/morvel-tool.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/morvel.1.gz
LIST
)
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $1, $2, $6}' <<<"$listing" | sort)
[ "$files" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files") || true)"
bad_dirs=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing")
[ -z "$bad_dirs" ] || fail "directories with another mode or owner: $bad_dirs"

# Each icon is a PNG of the size its folder names.
for png in "$root"/usr/share/icons/hicolor/*/apps/morvel.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG $size" ] || fail "$png is not a $size PNG"
done

# The icon is the demo data set's spinning star as morvel-tool draws it: at 64 pixels, its own
# size, the same pixels as the exported frame.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/usr/bin/morvel-tool" demo "$work/demo" >/dev/null
"$root/usr/bin/morvel-tool" export "$work/demo/shapes.vga" --out "$work/frame" --shapes 2 \
  --frames 0 --palette "$work/demo/palettes.flx" >/dev/null 2>&1
differing=$(compare -metric AE "$work/frame/shape00002_frame000.png" \
  "$root/usr/share/icons/hicolor/64x64/apps/morvel.png" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the 64x64 icon differs from the demo frame in $differing pixels"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = morvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
info=$(dpkg-deb --info "$deb")
grep -q '^ Depends: ' <<<"$info" || fail "dpkg-deb --info shows no Depends"

# Depends: exactly the packages that hold the libraries in the programs' NEEDED entries, found
# here through the dynamic loader and dpkg's own file lists, independently of dpkg-shlibdeps.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/' | sort -u)
owners=$(for program in morvel morvel-tool; do
  binary=$root/usr/bin/$program
  resolved=$(ldd "$binary")
  for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(awk -v name="$soname" '$1 == name && $3 ~ /^\// {print $3}' <<<"$resolved")
    [ -n "$path" ] || fail "ldd does not resolve $soname of $program"
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path") ||
      fail "no package holds $path"
    echo "${owner%%:*}"
  done
done | sort -u)
[ "$depends" = "$owners" ] || fail "Depends differs from the linked libraries' packages:
$(diff <(echo "$owners") <(echo "$depends") || true)"

# The one version: morvel-tool --version, the pages' headers, the changelog's top entry.
[ "$("$root/usr/bin/morvel-tool" --version)" = "$version" ] || fail "morvel-tool --version"
for page in morvel morvel-tool; do
  source=$(zcat "$root/usr/share/man/man1/$page.1.gz")
  grep -q "^\.TH .*\"morvel $version\"" <<<"$source" ||
    fail "$page.1 does not name version $version"
done
changelog=$(zcat "$root/usr/share/doc/morvel/changelog.gz")
top=${changelog%%$'\n'*}
[[ $top == "morvel ($version) "* ]] || fail "the changelog starts with: $top"
echo "package_contents_test: ok"
