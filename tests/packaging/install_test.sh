#!/usr/bin/env bash
# cmake --install puts both programs and both manual pages (compressed, as man reads them) where
# a user finds them, the pages render without a complaint from groff, and morvel-tool's page
# tells of every option each command's --help lists.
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

tool_page=$(zcat "$PREFIX/share/man/man1/morvel-tool.1.gz" | groff -man -Tutf8 -P -cbou 2>/dev/null)
commands=$("$PREFIX/bin/morvel-tool" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
for command in $commands; do
  grep -q "morvel-tool $command" <<<"$tool_page" || fail "morvel-tool.1 has no $command"
  options=$("$PREFIX/bin/morvel-tool" "$command" --help | grep -oE '^  (-[a-z],)?--[a-z-]+' | tr ',' ' ')
  for option in $options; do
    grep -qe "$option" <<<"$tool_page" || fail "morvel-tool.1 does not tell of $command $option"
  done
done
echo "install_test: ok"
