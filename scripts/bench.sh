#!/bin/bash
# Runs every benchmark of bench/ and prints a summary against the limits (bench/README.md):
#   draw, repaint     in memory (build/bench/morvel_bench)
#   present           under a private Xvfb, once per renderer (build/bench/morvel_bench_present)
#   terminal          the terminal's picture encoders beside libchafa (build/bench/morvel_bench_term)
#   startup           the viewer from outside with hyperfine (bench/startup_once.sh)
#   idle CPU, RSS     the viewer waiting for a key (/proc), and under /usr/bin/time -v
#
#   scripts/bench.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR defaults to build, OUT_DIR to BUILD_DIR/bench-results. Not part of the tests: it
# fails only when something it needs is missing. Needs Xvfb, xdotool and hyperfine for the
# window parts (skipped with a note when missing). Every process it starts is ended by its id.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || { echo "no build directory" >&2; exit 2; }
out=${2:-$build/bench-results}
mkdir -p "$out"
out=$(cd "$out" && pwd)
bench="$build/bench/morvel_bench"
present="$build/bench/morvel_bench_present"
viewer="$build/morvel"
[ -x "$bench" ] || { echo "$bench not built (needs libbenchmark-dev)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/morvel-bench-XXXXXX") || exit 2
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

echo "== machine"
{
    grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'
    echo "$(nproc) cores, $(grep -m1 'cpu family' /proc/cpuinfo | sed 's/.*: /family /'), $(grep -m1 '^model\s' /proc/cpuinfo | sed 's/.*: /model /')"
} | tee "$out/machine.txt"

echo "== draw and repaint (in memory)"
# Five repetitions: the summary takes their median, and shows their minimum and maximum.
"$bench" --benchmark_out="$out/draw.json" --benchmark_out_format=json \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -v '^\*\*\*WARNING' | tee "$out/draw.txt"

term="$build/bench/morvel_bench_term"
if [ -x "$term" ]; then
    echo "== terminal picture encoders (kitty, sixel, iTerm2), beside libchafa"
    "$term" --benchmark_out="$out/term.json" --benchmark_out_format=json 2>&1 |
        grep -v '^\*\*\*WARNING' | tee "$out/term.txt"
else
    echo "== $term not built (needs libchafa-dev): terminal encoders skipped"
fi

have_x=1
for tool in Xvfb xdotool hyperfine; do
    command -v "$tool" >/dev/null || { echo "== $tool not installed: window benchmarks skipped"; have_x=0; }
done
if [ "$have_x" = 1 ]; then
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        sleep 0.1
    done
    number=$(head -n 1 "$work/display")
    [ -n "$number" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 2; }
    export DISPLAY=":$number"
    export MORVEL_SCALE=2
    unset MORVEL_FULLSCREEN MORVEL_ASPECT

    # The renderers: SDL's choice (GL under Xvfb, Mesa's llvmpipe), SDL's software renderer
    # with its default window framebuffer (itself drawn through GL), and the software
    # renderer on the plain X11 (shared memory) framebuffer.
    configs=("default:" "software:SDL_RENDER_DRIVER=software"
             "software-nofbaccel:SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0")
    if [ -x "$present" ]; then
        for config in "${configs[@]}"; do
            name=${config%%:*}
            settings=${config#*:}
            echo "== present, $name renderer"
            env $settings "$present" --benchmark_out="$out/present-$name.json" \
                --benchmark_out_format=json 2>&1 | grep -v '^\*\*\*WARNING' |
                tee "$out/present-$name.txt"
        done
    else
        echo "== $present not built (needs the window display): present skipped"
    fi

    first_frame="$build/bench/first_frame"
    if [ -x "$viewer" ] && [ -x "$first_frame" ] && [ -f "$build/demo/shapes.vga" ]; then
        cp -r "$build/demo" "$work/data"
        for config in "${configs[@]}"; do
            name=${config%%:*}
            settings=${config#*:}
            echo "== startup to the first frame, $name renderer (hyperfine, first_frame)"
            (cd "$work/data" && env $settings hyperfine --warmup 3 --runs 40 --style basic \
                --export-json "$out/startup-$name.json" "$first_frame $viewer -svga") 2>&1 |
                tee "$out/startup-$name.txt"
            # first_frame's own figure: from the start of the viewer to its window alone.
            for _ in $(seq 20); do
                (cd "$work/data" && env $settings "$first_frame" "$viewer" -svga 2>&1 >/dev/null |
                    sed -n 's/.*window shown after \([0-9.]*\) ms.*/\1/p')
            done >"$out/window-$name.txt"
            echo "to the window alone (ms, 20 runs): $(sort -n "$out/window-$name.txt" | tr '\n' ' ')"
        done
        echo "== a whole run with keys: start, prompt, \"0\" Return, shape 0, Escape (hyperfine)"
        for config in "${configs[0]}" "${configs[2]}"; do
            name=${config%%:*}
            settings=${config#*:}
            # -i: a run whose keys went to a window SDL replaced ends badly; it is counted.
            env $settings hyperfine -i --warmup 2 --runs 15 --style basic \
                --export-json "$out/keys-$name.json" \
                "$root/bench/startup_once.sh $viewer $work/data" 2>&1 | tee "$out/keys-$name.txt"
        done

        echo "== peak resident size at 640x480 (/usr/bin/time -v, a whole run with keys)"
        : >"$out/rss.txt"
        for config in "${configs[@]}"; do
            name=${config%%:*}
            settings=${config#*:}
            env $settings "$root/bench/startup_once.sh" "$viewer" "$work/data" \
                /usr/bin/time -v -o "$work/time-$name.txt"
            echo "$name: $(grep -E 'Maximum resident set size' "$work/time-$name.txt")" |
                tee -a "$out/rss.txt"
        done

        echo "== CPU while waiting for a key (5 s)"
        (cd "$work/data" && exec "$viewer" -svga </dev/null >/dev/null 2>&1) &
        idle_pid=$!
        window=""
        for _ in $(seq 500); do
            window=$(xdotool search --onlyvisible --name '^morvel$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.01
        done
        if [ -n "$window" ]; then
            xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" type 0 \
                key Return >/dev/null 2>&1
            sleep 1
            hz=$(getconf CLK_TCK)
            before=$(awk '{print $14 + $15}' "/proc/$idle_pid/stat")
            sleep 5
            after=$(awk '{print $14 + $15}' "/proc/$idle_pid/stat")
            awk -v t=$((after - before)) -v hz="$hz" \
                'BEGIN { printf "idle CPU: %d ticks in 5 s = %.2f %%\n", t, 100 * t / hz / 5 }' |
                tee "$out/idle.txt"
            xdotool key Escape >/dev/null 2>&1
        fi
        for _ in $(seq 200); do
            kill -0 "$idle_pid" 2>/dev/null || break
            sleep 0.01
        done
        kill "$idle_pid" 2>/dev/null
        wait "$idle_pid" 2>/dev/null
    else
        echo "== $viewer, $first_frame or the demo data not built: startup, RSS and idle CPU skipped"
    fi
fi

echo "== summary (ratios to the limits of bench/README.md)"
python3 "$root/bench/summary.py" "$out" | tee "$out/summary.txt"
