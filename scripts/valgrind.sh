#!/usr/bin/env bash
# Runs the gcc Release build of the test suite under valgrind's memcheck:
#   scripts/valgrind.sh [BUILD_DIR] [gtest arguments ...]
# BUILD_DIR defaults to build (as scripts/setup.sh makes it); the test binary is built first
# when it is missing or out of date. Fails on any memcheck error and on memory definitely or
# indirectly lost at exit. Slow (valgrind runs the code some 20 to 50 times slower): not part
# of every submission.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
shift || true
if ! command -v valgrind >/dev/null; then
  echo "valgrind.sh: valgrind is needed (Debian: valgrind)" >&2
  exit 2
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" --target morvel_tests

# The tests run by themselves in one process; the child that the unreadable-file test starts
# as another user is not followed.
exec valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  --track-origins=yes --num-callers=30 \
  "$BUILD/tests/morvel_tests" "$@"
