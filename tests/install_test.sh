#!/usr/bin/env bash
# cmake --install puts both programs and both manual pages (compressed, as man reads them) where
# a user finds them, and the pages render without a complaint from groff.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for program in morvel morvel-tool; do
  [ -x "$PREFIX/bin/$program" ] || fail "bin/$program was not installed"
done
"$PREFIX/bin/morvel-tool" --help >/dev/null || fail "the installed morvel-tool does not run"

for page in morvel morvel-tool; do
  file="$PREFIX/share/man/man1/$page.1.gz"
  [ -f "$file" ] || fail "share/man/man1/$page.1.gz was not installed"
  source=$(zcat "$file") || fail "$page.1.gz is not gzip data"
  # -ww turns on every warning; anything on stderr is a fault in the page.
  warnings=$(groff -man -Tutf8 -ww -z <<<"$source" 2>&1) || fail "groff failed on $page.1"
  [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  # -P -cbou: plain text, without the overstrikes of bold and underline.
  text=$(groff -man -Tutf8 -P -cbou <<<"$source" 2>/dev/null)
  grep -q "$page" <<<"$text" || fail "$page.1 does not name $page"
  grep -q "EXIT STATUS" <<<"$text" || fail "$page.1 has no EXIT STATUS section"
done
echo "install_test: ok"
