#!/usr/bin/env bash
# A fuzzing campaign: every fuzzer at once over the machine's cores for SECONDS, then each
# one's corpus minimised into fuzz/corpus/NAME, then a table of what happened:
#   scripts/fuzz-campaign.sh SECONDS [NAME ...]
# The fuzzers are every build-fuzz/fuzz/morvel_fuzz_NAME the build makes (or the ones named).
# Each runs in libFuzzer's fork mode with its share of FUZZ_CORES processes (default: every
# core), carries on past findings (each is written to fuzz/corpus-work/artifacts/NAME/ and
# counted), and starts from fuzz/corpus/NAME, tests/regressions/NAME and what an earlier run
# left in fuzz/corpus-work/NAME.
#
# Afterwards each corpus is merged (-merge=1: a small set of inputs that keeps every feature)
# into fuzz/corpus-work/merged/NAME: the writer's seeds (seed-*) as they are, and of the rest
# of the committed corpus and the new inputs only those that add features. When
# all of them together stay within FUZZ_CORPUS_BUDGET_KB (default 5120, 5 MB) they replace
# fuzz/corpus/NAME; otherwise nothing in fuzz/corpus changes and the script says so.
# FUZZ_MERGE=0 skips the merge (a try of the script that must not touch the tree).
#
# Settings: FUZZ_CORES=N processes in all (default nproc); FUZZ_JOBS_NAME=N gives fuzzer NAME
# N of them, the rest are shared out evenly; FUZZ_CPUS=LIST pins everything with taskset;
# FUZZ_BUILD_DIR (build-fuzz), FUZZ_WORK_DIR (fuzz/corpus-work).
# Exits 1 when a fuzzer found something or the corpus is over budget, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
source "$ROOT/scripts/fuzz-common.sh"

DURATION=${1:?usage: scripts/fuzz-campaign.sh SECONDS [NAME ...]}
shift
HARNESSES=("$@")
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
WORK=$(realpath -m "${FUZZ_WORK_DIR:-fuzz/corpus-work}")
CORES=${FUZZ_CORES:-$(nproc)}
BUDGET_KB=${FUZZ_CORPUS_BUDGET_KB:-5120}
PIN=()
[ -z "${FUZZ_CPUS:-}" ] || PIN=(taskset -c "$FUZZ_CPUS")

fuzz_build "$BUILD"
[ ${#HARNESSES[@]} -gt 0 ] || mapfile -t HARNESSES < <(fuzz_harnesses "$BUILD")
[ ${#HARNESSES[@]} -gt 0 ] || { echo "fuzz-campaign.sh: no fuzzers in $BUILD/fuzz" >&2; exit 2; }

# --- processes per fuzzer ---------------------------------------------------------------------
declare -A JOBS
left=$CORES
unset_count=0
for h in "${HARNESSES[@]}"; do
  var="FUZZ_JOBS_$h"
  if [ -n "${!var:-}" ]; then
    JOBS[$h]=${!var}
    left=$((left - ${!var}))
  else
    unset_count=$((unset_count + 1))
  fi
done
for h in "${HARNESSES[@]}"; do
  if [ -z "${JOBS[$h]:-}" ]; then
    share=$((left / unset_count))
    [ "$share" -ge 1 ] || share=1
    JOBS[$h]=$share
  fi
done

# --- the run ----------------------------------------------------------------------------------
mkdir -p "$WORK"
declare -A PIDS START
for h in "${HARNESSES[@]}"; do
  fuzzer="$ROOT/$BUILD/fuzz/morvel_fuzz_$h"
  [ -x "$fuzzer" ] || { echo "fuzz-campaign.sh: no fuzzer $h" >&2; exit 2; }
  mkdir -p "$WORK/$h" "$WORK/artifacts/$h"
  mapfile -t seeds < <(fuzz_seed_dirs "$h")
  echo "$h: ${JOBS[$h]} processes for $DURATION s"
  START[$h]=$(date +%s)
  # /usr/bin/time gives the peak resident size of the largest process of the fork tree.
  # The harnesses change the current directory while they run, so every path is absolute.
  "${PIN[@]}" /usr/bin/time -f '%M' -o "$WORK/$h.maxrss" \
    "$fuzzer" -fork="${JOBS[$h]}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$DURATION" "${FUZZ_LIMITS[@]}" -dict="$ROOT/fuzz/morvel.dict" \
    -artifact_prefix="$WORK/artifacts/$h/" "$WORK/$h" "${seeds[@]}" >"$WORK/$h.log" 2>&1 &
  PIDS[$h]=$!
done

deadline=$((SECONDS + DURATION + 300))
declare -A ELAPSED
for h in "${HARNESSES[@]}"; do
  pid=${PIDS[$h]}
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "fuzz-campaign.sh: $h did not stop in time" >&2
    kill "$pid" 2>/dev/null || true
  fi
  wait "$pid" || echo "fuzz-campaign.sh: $h exited with status $? (log: $WORK/$h.log)" >&2
  ELAPSED[$h]=$(($(date +%s) - START[$h]))
done

# --- the merge --------------------------------------------------------------------------------
# The merge replays each input once; a crashing one is set aside by libFuzzer and the merge
# goes on.
if [ "${FUZZ_MERGE:-1}" != 0 ]; then
  for h in "${HARNESSES[@]}"; do
    fuzzer="$ROOT/$BUILD/fuzz/morvel_fuzz_$h"
    rm -rf "$WORK/merged/$h"
    mkdir -p "$WORK/merged/$h"
    # The seeds the project's writer made (seed-*) stay as they are, each a case named in
    # fuzz/README.md; of the rest (earlier campaigns' inputs and this one's), only the inputs
    # that add features to them are kept.
    find "$ROOT/fuzz/corpus/$h" -maxdepth 1 -type f -name 'seed-*' \
      -exec cp {} "$WORK/merged/$h/" \; 2>/dev/null || true
    inputs=("$WORK/$h")
    [ -d "$ROOT/fuzz/corpus/$h" ] && inputs+=("$ROOT/fuzz/corpus/$h")
    "${PIN[@]}" "$fuzzer" -merge=1 "${FUZZ_LIMITS[@]}" -artifact_prefix="$WORK/artifacts/$h/" \
      "$WORK/merged/$h" "${inputs[@]}" >"$WORK/$h.merge.log" 2>&1 ||
      echo "fuzz-campaign.sh: the merge of $h failed (log: $WORK/$h.merge.log)" >&2
  done
fi

# --- the budget -------------------------------------------------------------------------------
size_kb() { du -sk --apparent-size "$1" 2>/dev/null | cut -f1; }
over_budget=0
if [ "${FUZZ_MERGE:-1}" != 0 ]; then
  total_kb=0
  for d in "$ROOT"/fuzz/corpus/*/; do
    name=$(basename "$d")
    if [ -d "$WORK/merged/$name" ]; then
      total_kb=$((total_kb + $(size_kb "$WORK/merged/$name")))
    else
      total_kb=$((total_kb + $(size_kb "$d")))
    fi
  done
  for h in "${HARNESSES[@]}"; do
    [ -d "$ROOT/fuzz/corpus/$h" ] || total_kb=$((total_kb + $(size_kb "$WORK/merged/$h")))
  done
  if [ "$total_kb" -le "$BUDGET_KB" ]; then
    for h in "${HARNESSES[@]}"; do
      rm -rf "$ROOT/fuzz/corpus/$h"
      cp -r "$WORK/merged/$h" "$ROOT/fuzz/corpus/$h"
    done
    echo "corpus: $total_kb KB in fuzz/corpus/ (budget $BUDGET_KB KB); the merged corpora replace it"
  else
    over_budget=1
    echo "corpus: $total_kb KB merged, over the budget of $BUDGET_KB KB: fuzz/corpus/ left as it" \
      "was, the merged corpora are in $WORK/merged/" >&2
  fi
fi

# --- the table --------------------------------------------------------------------------------
# The fork mode's last status line: "#RUNS: cov: C ft: F corp: N exec/s E oom/timeout/crash:
# O/T/C time: Ss job: J dft_time: D".
findings_total=0
{
  echo "| Harness | Processes | Executions | Exec/s | Coverage (edges, features) | Corpus (files, KB) | Peak memory (MB) | Findings |"
  echo "|---|---|---|---|---|---|---|---|"
  for h in "${HARNESSES[@]}"; do
    last=$(grep -E '^#[0-9]+: cov:' "$WORK/$h.log" | tail -1 || true)
    runs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    took=$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')
    runs=${runs:-0}
    took=${took:-${ELAPSED[$h]}}
    speed=$((runs / (took > 0 ? took : 1)))
    corpus_dir="$WORK/merged/$h"
    [ -d "$corpus_dir" ] || corpus_dir="$WORK/$h"
    files=$(find "$corpus_dir" -type f | wc -l)
    kb=$(size_kb "$corpus_dir")
    rss_kb=$(tail -1 "$WORK/$h.maxrss" 2>/dev/null || echo 0)
    findings=$(find "$WORK/artifacts/$h" -type f \( -name 'crash-*' -o -name 'timeout-*' \
      -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
    findings_total=$((findings_total + findings))
    echo "| $h | ${JOBS[$h]} | $runs | $speed | ${cov:-?}, ${ft:-?} | $files, $kb | $((rss_kb / 1024)) | $findings |"
  done
} >"$WORK/campaign.md"
cat "$WORK/campaign.md"
echo "(table also in $WORK/campaign.md; findings in $WORK/artifacts/NAME/)"

[ "$findings_total" -eq 0 ] && [ "$over_budget" -eq 0 ]
