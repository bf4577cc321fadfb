#!/bin/bash
# The layers as the linker sees them (tests/layers/CMakeLists.txt): each library's program of
# the whole library and what it declares links; the method's own wrong-way programs fail to,
# each with an undefined reference to the symbol expected; and the lowest libraries' undefined
# symbols (nm -u) name nothing that the higher ones define.
#
#   check_layers.sh BUILD_DIR CMAKE --links TARGET... --wrong TARGET=SYMBOL...
#                   --low LIBRARY_FILE... --high LIBRARY_FILE...
#                   --sources FOLDER... --above FOLDER_NAME...
#
# The link misses what a header holds whole (a constant, an inline function): the sources of
# the low folders (--sources) are also read for an #include of a header of a folder above them
# (--above, as the include names it: "screen", "framebuffer", ...).
set -u
build=$1
cmake=$2
shift 2
links=()
wrong=()
low=()
high=()
source_folders=()
above_folders=()
list=
for arg in "$@"; do
    case $arg in
    --links | --wrong | --low | --high | --sources | --above) list=${arg#--} ;;
    *) case $list in
        links) links+=("$arg") ;;
        wrong) wrong+=("$arg") ;;
        low) low+=("$arg") ;;
        high) high+=("$arg") ;;
        sources) source_folders+=("$arg") ;;
        above) above_folders+=("$arg") ;;
        *) echo "check_layers: $arg before --links, --wrong, --low, --high, --sources or --above" >&2; exit 2 ;;
        esac ;;
    esac
done
[ ${#links[@]} -gt 0 ] && [ ${#wrong[@]} -gt 0 ] && [ ${#low[@]} -gt 0 ] && [ ${#high[@]} -gt 0 ] &&
    [ ${#source_folders[@]} -gt 0 ] && [ ${#above_folders[@]} -gt 0 ] || {
    echo "check_layers: every list needs at least one entry" >&2
    exit 2
}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

# build TARGET: links the program; its output in $log.
build() {
    "$cmake" --build "$build" --target "$1" >"$log" 2>&1
}

for target in "${links[@]}"; do
    if build "$target"; then
        echo "ok: $target links on its own"
    else
        echo "FAIL: $target does not link against only what it declares:" >&2
        grep -E 'undefined reference|error' "$log" | sort -u | head -n 20 >&2
        failed=1
    fi
done

for entry in "${wrong[@]}"; do
    target=${entry%%=*}
    symbol=${entry#*=}
    if build "$target"; then
        echo "FAIL: $target linked, but it calls up (the method misses a wrong-way call)" >&2
        failed=1
    elif grep -F "undefined reference to \`$symbol" "$log" >/dev/null; then
        echo "ok: $target refused: undefined reference to $symbol..."
    else
        echo "FAIL: $target failed, but not with an undefined reference to $symbol:" >&2
        tail -n 20 "$log" >&2
        failed=1
    fi
done

# symbols_defined LIBRARY_FILE...: the global symbols they define, one a line, sorted.
symbols_defined() {
    for library in "$@"; do
        nm -g --defined-only -P "$library" 2>/dev/null | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }'
    done | sort -u
}
defined=$(mktemp)
trap 'rm -f "$log" "$defined"' EXIT
symbols_defined "${high[@]}" >"$defined"
[ -s "$defined" ] || { echo "FAIL: no symbol defined in ${high[*]}" >&2; exit 1; }

# undefined_above LIBRARY_FILE: its undefined symbols that a higher library defines.
undefined_above() {
    nm -u -P "$1" 2>/dev/null | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' | sort -u | comm -12 - "$defined"
}

for library in "${low[@]}"; do
    above=$(undefined_above "$library")
    if [ -n "$above" ]; then
        echo "FAIL: $(basename "$library") names symbols of the layers above it:" >&2
        c++filt <<<"$above" | head -n 20 >&2
        failed=1
    else
        echo "ok: $(basename "$library") names no symbol of the screen, the displays or the viewer"
    fi
done
# The same look finds a call where there is one: morvel_screen's into the framebuffer.
framebuffer=
screen=
for library in "${high[@]}"; do
    case $(basename "$library") in
    libmorvel_framebuffer.a) framebuffer=$library ;;
    libmorvel_screen.a) screen=$library ;;
    esac
done
if [ -z "$framebuffer" ] || [ -z "$screen" ] ||
    [ -z "$(nm -u -P "$screen" | awk '{ print $1 }' | sort -u | comm -12 - <(symbols_defined "$framebuffer"))" ]; then
    echo "FAIL: nm -u of morvel_screen finds nothing the framebuffer defines: the look can't see a call" >&2
    failed=1
else
    echo "ok: the same look finds morvel_screen's calls into the framebuffer"
fi

# includes_above FOLDER...: every line of their sources that includes a header of an --above
# folder, as file:line:text.
above_pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${above_folders[*]}"))/"
includes_above() {
    grep -rnE --include='*.h' --include='*.cpp' "$above_pattern" "$@"
}

for folder in "${source_folders[@]}"; do
    found=$(includes_above "$folder")
    if [ -n "$found" ]; then
        echo "FAIL: $folder includes headers of the layers above it:" >&2
        head -n 20 <<<"$found" >&2
        failed=1
    else
        echo "ok: $folder includes no header of ${above_folders[*]}"
    fi
done
# The method's own check: the same look finds the viewer's includes of the screen.
viewer_folder=$(dirname "${source_folders[0]}")/viewer
if [ -z "$(includes_above "$viewer_folder")" ]; then
    echo "FAIL: the look finds no include of ${above_folders[*]} in $viewer_folder: it can't see one" >&2
    failed=1
else
    echo "ok: the same look finds the viewer's includes of the screen"
fi
exit "$failed"
