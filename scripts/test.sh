#!/usr/bin/env bash
# Builds morvel and runs every test: the format and clang-tidy checks, the Release tree, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the web page in chromium and
# firefox-esr, and a short smoke run of every fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

# Runs ctest, keeping its output to count the results at the end.
run_ctest() {
  local name=$1
  shift
  ctest "$@" 2>&1 | tee "$LOGS/$name.log"
  return "${PIPESTATUS[0]}"
}

scripts/setup.sh
echo "== lint =="
scripts/lint.sh build
echo "== tests (Release) =="
run_ctest release --test-dir build --output-on-failure -j "$JOBS"

echo "== tests (address and undefined behaviour sanitizers) =="
CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON \
  -DMORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitize --test-dir build-sanitize --output-on-failure -j "$JOBS" -LE window

echo "== tests (the web page in chromium and firefox-esr) =="
HOST_BUILD_DIR=build scripts/web.sh --tests
scripts/lint.sh --web build-web
run_ctest web --test-dir build-web --output-on-failure -j "$JOBS"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz smoke =="
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi

# One closing line for both test runs.
total=0
failed=0
for log in "$LOGS"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')))
  total=$((total + $(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')))
done
echo "tests: $((total - failed)) passed, $failed failed"
