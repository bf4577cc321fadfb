#!/bin/bash
# The tests that start a real terminal, X server or pty (ctest -L terminal, -L window, and the
# terminal layer's pty tests), RUNS times in a row with every core busy (stress-ng, one CPU
# worker per core), and each test's failures out of RUNS. Not a test: a way to show that a
# test which passes on an idle machine also passes on a loaded one.
#
#   scripts/stress.sh [-n RUNS] [-j JOBS] [-w WORKERS] [BUILD_DIR]
#
# RUNS defaults to 50, JOBS (tests at once, ctest -j) to 8, WORKERS (stress-ng CPU workers)
# to the number of cores, BUILD_DIR to build. Each run's ctest log is kept in
# BUILD_DIR/stress/run-N.log, and the failure folders of a failing run (term-failures,
# window-failures) in BUILD_DIR/stress/run-N/. stress-ng is installed with apt-get when
# missing. Exit status 0 when no test failed in any run.
set -u
runs=50
jobs=8
workers=$(nproc)
while getopts n:j:w: option; do
    case $option in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    w) workers=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-build}
for number in "$runs" "$jobs" "$workers"; do
    [[ $number =~ ^[1-9][0-9]*$ ]] || {
        echo "stress: -n, -j and -w take a whole number above 0, not '$number'" >&2
        exit 2
    }
done
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "stress: $build is no configured build directory (cmake -S . -B $build)" >&2
    exit 2
}
build=$(cd "$build" && pwd)

if ! command -v stress-ng >/dev/null; then
    echo "stress: installing stress-ng"
    if ! apt-get install -y stress-ng >/dev/null 2>&1; then
        apt-get update >/dev/null 2>&1
        apt-get install -y stress-ng >/dev/null ||
            { echo "stress: could not install stress-ng" >&2; exit 1; }
    fi
fi

# The tests: every one labelled terminal or window, and the gtest cases that play a terminal
# on a pty of their own.
names() {
    ctest --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'
}
mapfile -t tests < <({ names -L 'terminal|window'; names -R '^Tty(TextKey|Write|Sequences)\.'; } | sort -u)
[ ${#tests[@]} -gt 0 ] || { echo "stress: no terminal or window test in $build" >&2; exit 1; }
pattern=""
for name in "${tests[@]}"; do
    pattern+="${pattern:+|}${name//./\\.}"
done
pattern="^($pattern)\$"

out=$build/stress
rm -rf "$out"
mkdir -p "$out"
load_pid=""
stop_load() {
    if [ -n "$load_pid" ]; then
        kill "$load_pid" 2>/dev/null
        wait "$load_pid" 2>/dev/null
        load_pid=""
    fi
}
trap stop_load EXIT
trap 'exit 1' INT TERM HUP

stress-ng --cpu "$workers" --timeout 0 >"$out/stress-ng.log" 2>&1 &
load_pid=$!
# stress-ng's workers have started once the load is up: wait until they use the cores.
deadline=$((SECONDS + 10))
until [ "$(pgrep -c -P "$load_pid")" -ge "$workers" ]; do
    kill -0 "$load_pid" 2>/dev/null || { echo "stress: stress-ng ended: $(cat "$out/stress-ng.log")" >&2; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "stress: stress-ng's workers did not start within 10 s" >&2; exit 1; }
    sleep 0.1
done

echo "stress: ${#tests[@]} tests, $runs runs of ctest -j $jobs, stress-ng --cpu $workers on $(nproc) cores"
declare -A failed
for name in "${tests[@]}"; do
    failed[$name]=0
done
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
    rm -rf "$build/term-failures" "$build/window-failures"
    begun=$SECONDS
    ctest --test-dir "$build" -R "$pattern" -j "$jobs" --output-on-failure >"$out/run-$run.log" 2>&1
    mapfile -t lost < <(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' \
        "$out/run-$run.log")
    for name in "${lost[@]}"; do
        failed[$name]=$((${failed[$name]:-0} + 1))
    done
    if [ ${#lost[@]} -gt 0 ]; then
        mkdir -p "$out/run-$run"
        for folder in term-failures window-failures; do
            [ -d "$build/$folder" ] && cp -r "$build/$folder" "$out/run-$run/"
        done
    fi
    echo "stress: run $run of $runs: $((SECONDS - begun)) s, ${#lost[@]} failed${lost[*]:+: ${lost[*]}}"
done
stop_load

total=0
echo "stress: failures out of $runs runs under load ($((SECONDS - started)) s in all):"
for name in "${tests[@]}"; do
    printf '  %-60s %d/%d\n' "$name" "${failed[$name]}" "$runs"
    total=$((total + failed[$name]))
done
echo "stress: $total failures in all; logs in $out"
[ "$total" -eq 0 ]
