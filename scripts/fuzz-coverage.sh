#!/usr/bin/env bash
# Line coverage of the fuzz corpus: builds the fuzzers with source-based coverage
# (-DMORVEL_FUZZ_COVERAGE=ON, into build-fuzz-cov/), replays each fuzzer's corpus once, and
# prints the line coverage of every source named in fuzz/coverage_files.txt, first by all the
# fuzzers together, then by each on its own, then every line that no input reaches:
#   scripts/fuzz-coverage.sh [NAME ...]
# The corpus of fuzzer NAME is fuzz/corpus/NAME (FUZZ_COVERAGE_CORPUS=DIR reads DIR/NAME
# instead, for example fuzz/corpus-work/merged after a campaign). Everything is also written
# to FUZZ_COVERAGE_OUT (default build-fuzz-cov/coverage/): report.txt, per-harness reports,
# unreached.txt, unreached-stretches.txt and the merged profile.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
source "$ROOT/scripts/fuzz-common.sh"

HARNESSES=("$@")
BUILD=${FUZZ_COVERAGE_BUILD_DIR:-build-fuzz-cov}
CORPUS=$(realpath -m "${FUZZ_COVERAGE_CORPUS:-fuzz/corpus}")
OUT=$(realpath -m "${FUZZ_COVERAGE_OUT:-$BUILD/coverage}")
PROFDATA=$(command -v llvm-profdata-14 || command -v llvm-profdata || true)
COV=$(command -v llvm-cov-14 || command -v llvm-cov || true)
if [ -z "$PROFDATA" ] || [ -z "$COV" ]; then
  echo "fuzz-coverage.sh: llvm-profdata and llvm-cov are needed (Debian: llvm-14)" >&2
  exit 2
fi

fuzz_build "$BUILD" -DMORVEL_FUZZ_COVERAGE=ON
[ ${#HARNESSES[@]} -gt 0 ] || mapfile -t HARNESSES < <(fuzz_harnesses "$BUILD")

# The sources to report on: each pattern's matches, in order, each once.
mapfile -t FILES < <(
  grep -v -E '^\s*(#|$)' "$ROOT/fuzz/coverage_files.txt" | while read -r pattern; do
    for f in $pattern; do [ -f "$f" ] && realpath "$f"; done
  done | awk '!seen[$0]++'
)

rm -rf "$OUT"
mkdir -p "$OUT/raw"
OBJECTS=()
for h in "${HARNESSES[@]}"; do
  fuzzer="$ROOT/$BUILD/fuzz/morvel_fuzz_$h"
  if [ ! -d "$CORPUS/$h" ]; then
    echo "fuzz-coverage.sh: no corpus $CORPUS/$h; $h left out" >&2
    continue
  fi
  # -runs=0: each input of the corpus once, nothing mutated. The harnesses change the
  # current directory, so the profile path is absolute.
  LLVM_PROFILE_FILE="$OUT/raw/$h-%p.profraw" "$fuzzer" -runs=0 "${FUZZ_LIMITS[@]}" \
    "$CORPUS/$h" >"$OUT/$h.replay.log" 2>&1 ||
    { echo "fuzz-coverage.sh: the replay of $h failed (log: $OUT/$h.replay.log)" >&2; exit 1; }
  "$PROFDATA" merge -sparse "$OUT"/raw/"$h"-*.profraw -o "$OUT/$h.profdata"
  [ ${#OBJECTS[@]} -eq 0 ] && OBJECTS=("$fuzzer") || OBJECTS+=(-object "$fuzzer")
  "$COV" report "$fuzzer" -instr-profile="$OUT/$h.profdata" "${FILES[@]}" >"$OUT/$h.report.txt"
done
"$PROFDATA" merge -sparse "$OUT"/*.profdata -o "$OUT/all.profdata"

# "Filename Regions Missed Cover Functions Missed Executed Lines Missed Cover ..." with
# the paths made relative to the project.
relative() { sed "s|$ROOT/||g"; }
lines_only() {
  awk 'NR > 2 && $1 !~ /^-/ { printf "%-40s %7s %7s %8s\n", $1, $8, $9, $10 }' | relative
}
echo "== line coverage by every fuzzer's corpus (lines, missed, cover)"
"$COV" report "${OBJECTS[@]}" -instr-profile="$OUT/all.profdata" "${FILES[@]}" |
  tee "$OUT/report.txt" | lines_only
for h in "${HARNESSES[@]}"; do
  [ -f "$OUT/$h.report.txt" ] || continue
  echo "== by $h alone"
  lines_only <"$OUT/$h.report.txt" | grep -E '^TOTAL' || true
done

# Every line with a count of 0: llvm-cov show prints "  LINE|  COUNT|source" under a line
# naming the file.
echo "== lines no input reaches (file:line: source)"
"$COV" show "${OBJECTS[@]}" -instr-profile="$OUT/all.profdata" -show-line-counts \
  -use-color=false "${FILES[@]}" |
  awk -v root="$ROOT/" '
    /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(root, "", file); next }
    match($0, /^ *[0-9]+\| *0\|/) {
      split($0, part, "|")
      line = part[1]; gsub(/ /, "", line)
      text = substr($0, RLENGTH + 1)
      printf "%s:%s: %s\n", file, line, text
    }' | tee "$OUT/unreached.txt"
# The same lines as stretches (lines at most three apart joined), each with its first line.
echo "== the same as stretches (file:first-last, lines not reached, first line)"
awk -F: '
  function flush() { if (n > 0) printf "%s:%d-%d (%d): %s\n", f, a, b, n, t }
  { line = $2 + 0; text = substr($0, length($1) + length($2) + 4)
    if ($1 != f || line > b + 3) { flush(); f = $1; a = line; t = text; n = 0 }
    b = line; n++ }
  END { flush() }' "$OUT/unreached.txt" | tee "$OUT/unreached-stretches.txt"
echo "(reports in $OUT)"
