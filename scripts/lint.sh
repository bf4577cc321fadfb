#!/usr/bin/env bash
# Checks the C++ sources against the project's .clang-format and .clang-tidy: every tracked
# source and header for format, every file of the build's compilation database (build/ by
# default, or the folder given) for clang-tidy, each warning an error. Exits non-zero on the
# first tool that finds anything.
#
#   scripts/lint.sh --web [WEB_BUILD]   only clang-tidy of the web display (displays/web/), which
#                                       only the emscripten build compiles (build-web/)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --web ]; then
    WEB=${2:-build-web}
    [ -f "$WEB/compile_commands.json" ] || {
        echo "lint: $WEB/compile_commands.json is missing: run scripts/web.sh first" >&2
        exit 1
    }
    echo "== clang-tidy (web display) =="
    # The emscripten sysroot's headers, for the wasm target, libc++'s first, then compat/ (the C
    # library's additions libc++'s locale needs), as emcc orders them; its max_align_t is clang's own.
    sysroot=/usr/share/emscripten/cache/sysroot/include
    for file in displays/web/*.cpp; do
        clang-tidy-14 -p "$WEB" --quiet --warnings-as-errors='*' \
            --extra-arg=--target=wasm32-unknown-emscripten --extra-arg=-D__DEFINED_max_align_t \
            --extra-arg=-isystem$sysroot/c++/v1 --extra-arg=-isystem$sysroot/compat \
            --extra-arg=-isystem$sysroot "$file" \
            >"$WEB/clang-tidy-web.log" 2>&1 || {
            grep -E 'warning:|error:' "$WEB/clang-tidy-web.log" >&2
            echo "lint: clang-tidy found the problems above in $file" >&2
            exit 1
        }
    done
    echo "clang-tidy of the web display: clean"
    exit 0
fi
BUILD=${1:-build}

echo "== clang-format =="
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== clang-tidy =="
[ -f "$BUILD/compile_commands.json" ] || {
    echo "lint: $BUILD/compile_commands.json is missing: configure the build first" >&2
    exit 1
}
# Only the project's own sources: generated font arrays and the like in the build folder are
# left out, as they are made by a tool of ours whose output is not hand-formatted.
run-clang-tidy-14 -p "$BUILD" -quiet -j "$(nproc)" "^$(pwd)/(?!build)" \
    >"$BUILD/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$BUILD/clang-tidy.log" | sort -u >&2
    echo "lint: clang-tidy found the problems above (full log: $BUILD/clang-tidy.log)" >&2
    exit 1
}
echo "clang-format and clang-tidy: clean"
