#!/usr/bin/env bash
# Proves that a fuzzer finds a planted fault: applies PATCH (patch -p1, from the project
# folder) to a scratch copy of the tree, builds the fuzzers there, runs fuzzer NAME for at
# most SECONDS (default 60) and reports how long it took to find the fault:
#   scripts/fuzz-planted.sh PATCH NAME [SECONDS]
# The fuzzer starts from the writer's seeds of fuzz/corpus/NAME (the seed-* files; all of the
# corpus with FUZZ_PLANT_CORPUS=all), so that the time says what fuzzing finds, not what a
# saved input already holds. FUZZ_PLANT_SEED=N fixes libFuzzer's random seed (default 1);
# FUZZ_CPUS=LIST pins the run with taskset. The scratch copy is removed afterwards
# (FUZZ_PLANT_KEEP=1 keeps it and says where); the input that showed the fault and the log go
# to fuzz/corpus-work/planted/NAME/.
# Exits 0 when the fault was found in time, 1 when not, 2 when the patch or the build failed.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$(pwd)

PATCH=$(realpath "${1:?usage: scripts/fuzz-planted.sh PATCH NAME [SECONDS]}")
NAME=${2:?usage: scripts/fuzz-planted.sh PATCH NAME [SECONDS]}
LIMIT=${3:-60}
PIN=()
[ -z "${FUZZ_CPUS:-}" ] || PIN=(taskset -c "$FUZZ_CPUS")

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/morvel-planted.XXXXXX")
if [ "${FUZZ_PLANT_KEEP:-0}" = 1 ]; then
  trap 'echo "scratch copy kept in $SCRATCH"' EXIT
else
  trap 'rm -rf "$SCRATCH"' EXIT
fi

# The tree as it is now, without build trees, git data or fuzzing work.
tar -C "$SOURCE" --exclude='./build*' --exclude=./.git --exclude=./fuzz/corpus-work -cf - . |
  tar -C "$SCRATCH" -xf -
if ! patch -d "$SCRATCH" -p1 --quiet --forward <"$PATCH"; then
  echo "fuzz-planted.sh: $PATCH does not apply" >&2
  exit 2
fi

ROOT=$SCRATCH
source "$SOURCE/scripts/fuzz-common.sh"
echo "building the fuzzers with the planted fault..."
fuzz_build "$SCRATCH/build-fuzz" || { echo "fuzz-planted.sh: the build failed" >&2; exit 2; }
fuzzer="$SCRATCH/build-fuzz/fuzz/morvel_fuzz_$NAME"
[ -x "$fuzzer" ] || { echo "fuzz-planted.sh: no fuzzer $NAME" >&2; exit 2; }

mkdir -p "$SCRATCH/run/corpus" "$SCRATCH/run/artifacts"
if [ "${FUZZ_PLANT_CORPUS:-seeds}" = all ]; then
  cp "$SOURCE/fuzz/corpus/$NAME"/* "$SCRATCH/run/corpus/"
else
  cp "$SOURCE/fuzz/corpus/$NAME"/seed-* "$SCRATCH/run/corpus/"
fi

start=$(date +%s%N)
status=0
"${PIN[@]}" "$fuzzer" -seed="${FUZZ_PLANT_SEED:-1}" -max_total_time="$LIMIT" "${FUZZ_LIMITS[@]}" \
  -dict="$SOURCE/fuzz/morvel.dict" -artifact_prefix="$SCRATCH/run/artifacts/" \
  "$SCRATCH/run/corpus" >"$SCRATCH/run/log" 2>&1 || status=$?
took=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')

if [ "$status" -eq 0 ]; then
  echo "$NAME: the planted fault was NOT found in $LIMIT s"
  grep -E '^#[0-9]+' "$SCRATCH/run/log" | tail -1 || true
  exit 1
fi
runs=$(grep -E '^#[0-9]+' "$SCRATCH/run/log" | tail -1 | sed -n 's/^#\([0-9]*\).*/\1/p' || true)
echo "$NAME: found in $took s (about ${runs:-?} executions before it; exit status $status)"
grep -E 'check failed|ERROR: (Address|Undefined|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' \
  "$SCRATCH/run/log" | head -3 | sed 's/^/    /' || true
# The input that showed it is kept beside the other fuzzing work.
kept="$SOURCE/fuzz/corpus-work/planted/$NAME"
mkdir -p "$kept"
cp "$SCRATCH"/run/artifacts/* "$kept/" 2>/dev/null || true
cp "$SCRATCH/run/log" "$kept/log"
echo "    the input and the log: $kept/"
