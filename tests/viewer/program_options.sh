#!/bin/bash
# The real program's --help, -h and --version: on standard output, status 0, nothing on
# standard error, with no desktop and no terminal (standard input and output redirected), so
# that no display could start.
#
#   tests/viewer/program_options.sh BUILD_DIR
set -u
morvel=$1/morvel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "program_options: $*" >&2
    exit 1
}

for option in --help -h --version; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MORVEL_DISPLAY timeout 10 \
        "$morvel" "$option" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 0 ] || fail "$option: status $status, stderr: $(cat "$work/err")"
    [ -s "$work/err" ] && fail "$option: wrote to stderr: $(cat "$work/err")"
    case $option in
    --version) want='^morvel [0-9]+\.[0-9]+\.[0-9]+$' ;;
    *) want='^Usage: morvel ' ;;
    esac
    head -n 1 "$work/out" | grep -Eq "$want" || fail "$option: stdout starts $(head -n 1 "$work/out")"
done
# The manual page and the README name every option --help lists.
here=$(cd "$(dirname "$0")/../.." && pwd)
"$morvel" --help </dev/null | awk '/^Options:/ {on = 1; next} /^$/ {on = 0} on {print $1}' |
    tr -d , | while read -r option; do
    [ "$option" = FILE ] && continue
    grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$here/docs/morvel.1" ||
        fail "the manual page doesn't name $option"
    grep -qF -- "$option" "$here/README.md" || fail "README.md doesn't name $option"
done || exit 1
echo "program_options: ok"
