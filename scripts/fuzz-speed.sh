#!/usr/bin/env bash
# Measures one fuzzer's executions per second, the same way every time:
#   scripts/fuzz-speed.sh NAME [SECONDS] [REPEATS] [FUZZER]
# Each repeat starts from a fresh copy of fuzz/corpus/NAME with the same random seed, runs for
# SECONDS (default 60) under libFuzzer's usual limits, pinned to FUZZ_SPEED_CPUS (default
# 12-14, the cores kept for measurements), and reads stat::average_exec_per_sec from the final
# stats. Prints every figure, then min, median and max. As the seed and the corpus are fixed
# and only the viewer's code guides the mutations, two builds that differ only in the
# harness explore the same inputs, and their figures compare like with like.
# FUZZER defaults to build-fuzz/fuzz/morvel_fuzz_NAME (scripts/fuzz.sh builds it); another
# build's fuzzer can be named to compare with it.
# FUZZ_SPEED_RUNS=N runs N executions instead of SECONDS: then both builds run the same
# sequence of mutations (as far as the coverage they see is the same), where in a fixed time
# the faster one gets further, to longer inputs that cost more each. The figure is then also
# computed from the wall time (libFuzzer's own counts whole seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

NAME=${1:?usage: scripts/fuzz-speed.sh NAME [SECONDS] [REPEATS] [FUZZER]}
SECONDS_EACH=${2:-60}
REPEATS=${3:-3}
FUZZER=$(realpath "${4:-build-fuzz/fuzz/morvel_fuzz_$NAME}")
CPUS=${FUZZ_SPEED_CPUS:-12-14}
[ -x "$FUZZER" ] || { echo "fuzz-speed.sh: no fuzzer $FUZZER (run scripts/fuzz.sh 0 first)" >&2; exit 2; }
[ -d "$ROOT/fuzz/corpus/$NAME" ] || { echo "fuzz-speed.sh: no corpus fuzz/corpus/$NAME" >&2; exit 2; }

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

figures=()
for ((i = 1; i <= REPEATS; ++i)); do
  rm -rf "$SCRATCH/corpus"
  cp -r "$ROOT/fuzz/corpus/$NAME" "$SCRATCH/corpus"
  limit=(-max_total_time="$SECONDS_EACH")
  [ -z "${FUZZ_SPEED_RUNS:-}" ] || limit=(-runs="$FUZZ_SPEED_RUNS")
  start=$(date +%s%N)
  taskset -c "$CPUS" "$FUZZER" -seed=1 "${limit[@]}" -rss_limit_mb=1024 \
    -malloc_limit_mb=64 -timeout=2 -dict="$ROOT/fuzz/morvel.dict" -print_final_stats=1 \
    -artifact_prefix="$SCRATCH/" "$SCRATCH/corpus" >"$SCRATCH/log" 2>&1 || {
    echo "fuzz-speed.sh: the fuzzer failed; its log:" >&2
    tail -20 "$SCRATCH/log" >&2
    exit 1
  }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$SCRATCH/log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$SCRATCH/log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$SCRATCH/log")
  wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  if [ -n "${FUZZ_SPEED_RUNS:-}" ]; then
    speed=$(awk -v n="$runs" -v t="$wall" 'BEGIN { printf "%d", n / t }')
  fi
  echo "run $i: $runs executions in $wall s, $speed exec/s, peak $rss MB"
  figures+=("$speed")
done

mapfile -t sorted < <(printf '%s\n' "${figures[@]}" | sort -n)
n=${#sorted[@]}
what="${SECONDS_EACH} s"
[ -z "${FUZZ_SPEED_RUNS:-}" ] || what="$FUZZ_SPEED_RUNS executions"
echo "$NAME: exec/s min ${sorted[0]} median ${sorted[$((n / 2))]} max ${sorted[$((n - 1))]}" \
  "($n runs of $what on cores $CPUS)"
