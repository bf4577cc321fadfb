#!/usr/bin/env bash
# Builds morvel and runs every test: the format and clang-tidy checks, the Release tree, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the web page in chromium and
# firefox-esr, and a short smoke run of every fuzzer.
#
# Every stage runs even when an earlier one failed (a stage that needs a failed one's result
# is told as not run, and why). The end is one line per stage and the total of the test runs;
# the status is non-zero when any stage failed or did not run.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

STAGES=()
declare -A RESULT

# Stages that failed without leaving a ctest count of their own (lint, a build): each counts
# as one failure in the closing line, so that it never reads as all passed.
UNCOUNTED_FAILURES=0

# stage NAME COMMAND...: runs COMMAND as the stage NAME and records how it went.
stage() {
  local name=$1 start=$SECONDS logs_before
  shift
  STAGES+=("$name")
  echo "== $name =="
  logs_before=$(compgen -G "$LOGS/*.ctest" | wc -l)
  if "$@"; then
    RESULT[$name]="passed ($((SECONDS - start)) s)"
  else
    RESULT[$name]="failed ($((SECONDS - start)) s)"
    [ "$(compgen -G "$LOGS/*.ctest" | wc -l)" -gt "$logs_before" ] ||
      UNCOUNTED_FAILURES=$((UNCOUNTED_FAILURES + 1))
  fi
}

# skip NAME WHY: records the stage NAME as not run.
skip() {
  STAGES+=("$1")
  RESULT[$1]="not run: $2"
  echo "== $1: not run: $2 =="
}

passed() {
  [[ ${RESULT[$1]:-} == passed* ]]
}

# Runs ctest, keeping its output to count the results at the end.
run_ctest() {
  local name=$1
  shift
  ctest "$@" 2>&1 | tee "$LOGS/$name.ctest"
  return "${PIPESTATUS[0]}"
}

build_release() {
  cmake --build build -j "$JOBS" >"$LOGS/build.log" 2>&1 || {
    tail -n 60 "$LOGS/build.log"
    echo "the Release build failed (above)"
    return 1
  }
  echo "built"
}

sanitize_tests() {
  CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON \
    -DMORVEL_BUILD_BENCH=OFF >/dev/null &&
    cmake --build build-sanitize -j "$JOBS" >"$LOGS/build-sanitize.log" 2>&1 || {
    tail -n 60 "$LOGS/build-sanitize.log"
    echo "the sanitizer build failed (above)"
    return 1
  }
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest sanitize --test-dir build-sanitize --output-on-failure -j "$JOBS" -LE window
}

web_build() {
  HOST_BUILD_DIR=build scripts/web.sh --tests
}

stage "set-up" scripts/setup.sh --tests
if passed "set-up"; then
  stage "lint" scripts/lint.sh build
  stage "Release build" build_release
else
  skip "lint" "the set-up failed"
  skip "Release build" "the set-up failed"
fi
if passed "Release build"; then
  stage "tests (Release)" run_ctest release --test-dir build --output-on-failure -j "$JOBS"
else
  skip "tests (Release)" "the Release build failed or did not run"
fi
if passed "set-up"; then
  stage "tests (address and undefined behaviour sanitizers)" sanitize_tests
else
  skip "tests (address and undefined behaviour sanitizers)" "the set-up failed"
fi
if passed "Release build"; then
  stage "web build" web_build
else
  skip "web build" "it needs the Release build's programs"
fi
if passed "web build"; then
  stage "lint (web display)" scripts/lint.sh --web build-web
  stage "tests (the web page in chromium and firefox-esr)" \
    run_ctest web --test-dir build-web --output-on-failure -j "$JOBS"
else
  skip "lint (web display)" "the web build failed or did not run"
  skip "tests (the web page in chromium and firefox-esr)" "the web build failed or did not run"
fi
if passed "set-up"; then
  stage "fuzz smoke" scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
else
  skip "fuzz smoke" "the set-up failed"
fi

echo
echo "== summary =="
status=0
for name in "${STAGES[@]}"; do
  printf '%-55s %s\n' "$name" "${RESULT[$name]}"
  passed "$name" || status=1
done
# One closing line for every test run.
total=0
failed=0
for log in "$LOGS"/*.ctest; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  [ -n "$line" ] || continue
  failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')))
  total=$((total + $(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')))
done
# A stage that did not run did not pass either.
for name in "${STAGES[@]}"; do
  [[ ${RESULT[$name]} == "not run"* ]] && UNCOUNTED_FAILURES=$((UNCOUNTED_FAILURES + 1))
done
total=$((total + UNCOUNTED_FAILURES))
failed=$((failed + UNCOUNTED_FAILURES))
echo "tests: $((total - failed)) passed, $failed failed"
exit "$status"
