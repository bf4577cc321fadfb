#!/usr/bin/env bash
# The shipped bash completion for morvel-tool, loaded as bash-completion loads it, completing
# command lines as bash would hand them over, with the packaged morvel-tool first in PATH (the
# completion reads its --help); and every subcommand morvel-tool --help lists is offered, with
# exactly the options its own --help lists.
#   completion_test.sh ROOT
set -euo pipefail
export LC_ALL=C
root=$(realpath "$1")
tool=$root/usr/bin/morvel-tool
export PATH="$root/usr/bin:$PATH"

fail() {
  echo "completion_test: $*" >&2
  exit 1
}

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$root/usr/share/bash-completion/completions/morvel-tool"

# Completes LINE (the cursor at its end) as the completion of its first word does, and prints
# the candidates sorted, one a line. Words are split at blanks and around "=", as bash's
# COMP_WORDBREAKS splits them.
complete_line() {
  local line=$1 program=${1%% *} function
  function=$(complete -p "$program" | sed -E 's/.*-F ([^ ]+) .*/\1/')
  read -r -a COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# Each row: the line typed, "|", then the candidates expected (space-separated, sorted).
check_cases() {
  local row line want got
  for row in "$@"; do
    line=${row%%|*}
    want=${row#*|}
    got=$(complete_line "$line" | paste -sd ' ')
    [ "$got" = "$want" ] || fail "'$line' completes to '$got', not '$want'"
  done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub
touch shapes.vga sub.png

# Each case: the line typed, then the candidates expected (space-separated, sorted).
cases=(
  "morvel-tool ex|export"
  "morvel-tool |--help --version check demo export help info pack palette sheet"
  "morvel-tool --version d|demo"
  "morvel-tool export --o|--opaque --out"
  "morvel-tool info --|--frames --help --json --quiet --shapes --verbose"
  "morvel-tool export --q|--quiet"
  "morvel-tool export shapes.vga -o s|sub"
  "morvel-tool sheet shapes.vga -o s|shapes.vga sub sub.png"
  "morvel-tool pack sub --e|--empty-others"
  "morvel-tool help |check demo export help info pack palette sheet"
  "morvel-tool help ex|export"
  "morvel-tool export shapes.vga --out s|sub"
  "morvel-tool export shapes.vga --out=s|sub"
  "morvel-tool sheet shapes.vga --out s|shapes.vga sub sub.png"
  "morvel-tool palette x --out=s|shapes.vga sub sub.png"
  "morvel-tool sheet --columns |"
  "morvel-tool palette --index |"
  "morvel-tool sheet shapes.vga --frames |all first"
  "morvel-tool sheet shapes.vga --frames=a|all"
  "morvel-tool export shapes.vga --frames |"
  "morvel-tool export --jobs |"
  "morvel-tool export --palette sub.|sub.png"
  "morvel-tool palette --intro s|shapes.vga sub sub.png"
  "morvel-tool info s|shapes.vga sub sub.png"
  "morvel-tool check shapes.vga s|shapes.vga sub sub.png"
  "morvel-tool demo s|sub"
  "morvel-tool pa|pack palette"
  "morvel-tool pack s|sub"
  "morvel-tool pack sub --out s|shapes.vga sub sub.png"
  "morvel-tool pack sub --base s|shapes.vga sub sub.png"
  "morvel-tool pack sub --s|--strict"
)
check_cases "${cases[@]}"

# In step with the program.
commands=$("$tool" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "morvel-tool --help lists no subcommands"
offered=$(complete_line "morvel-tool " | grep -v '^--')
[ "$offered" = "$(sort <<<"$commands")" ] ||
  fail "subcommands offered: $(paste -sd ' ' <<<"$offered"); listed: $(paste -sd ' ' <<<"$commands")"
for command in $commands; do
  options=$("$tool" "$command" --help | awk '/^Options:/ {on = 1; next}
    on && /^  -/ {n = split($1, names, ","); for (i = 1; i <= n; i++) if (names[i] ~ /^--/) print names[i]}' |
    sort)
  got=$(complete_line "morvel-tool $command --")
  [ "$got" = "$options" ] ||
    fail "morvel-tool $command: offered $(paste -sd ' ' <<<"$got"); --help lists $(paste -sd ' ' <<<"$options")"
done

# The viewer's own: its options, and archives (.vga, .flx and folders) after -f and alone.
# shellcheck source=/dev/null
source "$root/usr/share/bash-completion/completions/morvel"
touch palettes.flx notes.txt
viewer_cases=(
  "morvel -|--help --version -? -f -h -svga"
  "morvel --|--help --version"
  "morvel -svga -f |palettes.flx shapes.vga sub"
  "morvel -f s|shapes.vga sub"
  "morvel |palettes.flx shapes.vga sub"
  "morvel -svga sh|shapes.vga"
  "morvel n|"
)
check_cases "${viewer_cases[@]}"
# In step with the program: every option its --help lists is offered.
for option in $("$root/usr/bin/morvel" --help </dev/null |
  awk '/^Options:/ {on = 1; next} /^$/ {on = 0} on && /^  -/ {print $1, $2}' | tr -d , |
  tr ' ' '\n' | grep '^[-/]'); do
  [[ $option == /* ]] && continue
  complete_line "morvel -" | grep -qxF -- "$option" || fail "morvel: $option is not offered"
done
echo "completion_test: ok"
