# shellcheck shell=bash
# Sourced by the scripts that build for a user who wants the result, not the compiler's log.
#
# quiet_build BUILD_DIR [TARGET ...]: builds the targets (all without any) on every core, the
# whole log going to BUILD_DIR/build.log. On a terminal one line shows the progress, rewritten
# in place; elsewhere only a summary is printed at the end. On failure the log's last lines and
# its name go to stderr and the status is non-zero.
quiet_build() {
    local dir=$1 log=$1/build.log percent line start=$SECONDS
    shift
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    mkdir -p "$dir"
    : >"$log"
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}" >"$log" 2>&1 &
    local pid=$!
    if [ -t 1 ]; then
        while kill -0 "$pid" 2>/dev/null; do
            line=$(grep -o '^\[ *[0-9]*%\]' "$log" | tail -n 1 | tr -d '[] ' || true)
            percent=${line:-0%}
            printf '\rBuilding: %s (%d s)' "$percent" $((SECONDS - start))
            sleep 0.5
        done
        printf '\r\033[K'
    fi
    if ! wait "$pid"; then
        tail -n 40 "$log" >&2
        echo "The build failed (above); its whole log: $log" >&2
        return 1
    fi
    echo "Built ${*:-everything} in $((SECONDS - start)) s (log: $log)"
}
