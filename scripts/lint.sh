#!/usr/bin/env bash
# Checks the C++ sources against the project's .clang-format and .clang-tidy: every tracked
# source and header for format, every file of the build's compilation database (build/ by
# default, or the folder given) for clang-tidy, each warning an error. Exits non-zero on the
# first tool that finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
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
