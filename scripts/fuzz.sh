#!/usr/bin/env bash
# Runs every fuzzer (or the ones named) for SECONDS seconds each, all at the same time:
#   scripts/fuzz.sh [SECONDS] [NAME ...]
# Builds the fuzzers with clang into build-fuzz/ first; the fuzzers are every
# build-fuzz/fuzz/morvel_fuzz_NAME that the build makes. Each fuzzer starts from its committed
# seeds (fuzz/corpus/NAME) and the saved findings (tests/regressions/NAME), keeps what it
# learns in fuzz/corpus-work/NAME (not committed) and writes a crashing input to
# fuzz/corpus-work/artifacts/NAME/. Exits non-zero when any fuzzer found something.
#
# Settings: FUZZ_JOBS=N runs each fuzzer in N processes (libFuzzer's -fork), default 1;
# FUZZ_BUILD_DIR (default build-fuzz); FUZZ_WORK_DIR (default fuzz/corpus-work).
# A long campaign over all cores, with the corpus minimised afterwards: scripts/fuzz-campaign.sh.
# To write the seed corpora afresh: build-fuzz/fuzz/morvel-fuzz-seeds fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
source "$ROOT/scripts/fuzz-common.sh"

SECONDS_EACH=${1:-60}
shift || true
HARNESSES=("$@")
JOBS=${FUZZ_JOBS:-1}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
WORK=$(realpath -m "${FUZZ_WORK_DIR:-fuzz/corpus-work}")

fuzz_build "$BUILD"
[ ${#HARNESSES[@]} -gt 0 ] || mapfile -t HARNESSES < <(fuzz_harnesses "$BUILD")

OPTIONS=(-max_total_time="$SECONDS_EACH" "${FUZZ_LIMITS[@]}"
  -dict="$ROOT/fuzz/morvel.dict" -print_final_stats=1)
[ "$JOBS" -le 1 ] || OPTIONS+=(-fork="$JOBS")

declare -A PIDS
for h in "${HARNESSES[@]}"; do
  fuzzer="$ROOT/$BUILD/fuzz/morvel_fuzz_$h"
  [ -x "$fuzzer" ] || { echo "fuzz.sh: no fuzzer $h" >&2; exit 2; }
  mkdir -p "$WORK/$h" "$WORK/artifacts/$h"
  mapfile -t seeds < <(fuzz_seed_dirs "$h")
  inputs=("$WORK/$h" "${seeds[@]}")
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
