#!/usr/bin/env bash
# Runs every fuzzer (or the ones named) for SECONDS seconds each, all at the same time:
#   scripts/fuzz.sh [SECONDS] [draw_shape|palette|session|pack_input|key_decoder ...]
# Builds the fuzzers with clang into build-fuzz/ first. Each fuzzer starts from its committed
# seeds (fuzz/corpus/NAME) and the saved findings (tests/regressions/NAME), keeps what it
# learns in fuzz/corpus-work/NAME (not committed) and writes a crashing input to
# fuzz/corpus-work/artifacts/NAME/. Exits non-zero when any fuzzer found something.
#
# Settings: FUZZ_JOBS=N runs each fuzzer in N processes (libFuzzer's -fork), default 1;
# FUZZ_BUILD_DIR (default build-fuzz); FUZZ_WORK_DIR (default fuzz/corpus-work).
# To write the seed corpora afresh: build-fuzz/fuzz/morvel-fuzz-seeds fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SECONDS_EACH=${1:-60}
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] || HARNESSES=(draw_shape palette session pack_input key_decoder)
JOBS=${FUZZ_JOBS:-1}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
WORK=$(realpath -m "${FUZZ_WORK_DIR:-fuzz/corpus-work}")

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian: clang, libclang-rt-14-dev)" >&2
  exit 2
fi
CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVEL_BUILD_FUZZ=ON \
  -DMORVEL_BUILD_SDL=OFF -DMORVEL_BUILD_TESTS=OFF -DMORVEL_BUILD_BENCH=OFF \
  -DMORVEL_BUILD_TOOL=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target \
  $(printf 'morvel_fuzz_%s ' "${HARNESSES[@]}") >/dev/null

# libFuzzer's limits: a single allocation above 64 MB and an input taking over 2 s are
# findings; a process above 1 GB too.
OPTIONS=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=1024 -malloc_limit_mb=64 -timeout=2
  -dict="$ROOT/fuzz/morvel.dict" -print_final_stats=1)
[ "$JOBS" -le 1 ] || OPTIONS+=(-fork="$JOBS")

declare -A PIDS
for h in "${HARNESSES[@]}"; do
  fuzzer="$ROOT/$BUILD/fuzz/morvel_fuzz_$h"
  [ -x "$fuzzer" ] || { echo "fuzz.sh: no fuzzer $h" >&2; exit 2; }
  mkdir -p "$WORK/$h" "$WORK/artifacts/$h"
  inputs=("$WORK/$h" "$ROOT/fuzz/corpus/$h")
  [ -d "$ROOT/tests/regressions/$h" ] && inputs+=("$ROOT/tests/regressions/$h")
  # The harnesses change the current directory while they run, so every path is absolute.
  "$fuzzer" "${OPTIONS[@]}" -artifact_prefix="$WORK/artifacts/$h/" "${inputs[@]}" \
    >"$WORK/$h.log" 2>&1 &
  PIDS[$h]=$!
done

# Each fuzzer stops itself after SECONDS; the wait is bounded all the same.
deadline=$((SECONDS + SECONDS_EACH + 120))
failed=0
for h in "${HARNESSES[@]}"; do
  pid=${PIDS[$h]}
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "fuzz.sh: $h did not stop in time" >&2
    kill "$pid" 2>/dev/null || true
  fi
  status=0
  wait "$pid" || status=$?
  stats=$(grep -E '^#[0-9]+ +DONE' "$WORK/$h.log" | tail -1 || true)
  [ -n "$stats" ] || stats=$(grep -E '^#[0-9]+' "$WORK/$h.log" | tail -1 || true)
  echo "$h: exit $status; $stats"
  grep -E 'stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$WORK/$h.log" |
    sed 's/^/    /' || true
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E 'ERROR|check failed|runtime error|Test unit written' "$WORK/$h.log" | head -5 |
      sed 's/^/    /' || true
    echo "    log: $WORK/$h.log"
  fi
done
exit $failed
