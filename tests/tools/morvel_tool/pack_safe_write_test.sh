#!/usr/bin/env bash
# pack replaces its output whole or not at all: a full disk (a 64 KB tmpfs), a write past the
# file size limit, and SIGTERM or SIGKILL while the new file is flushed each leave the old file
# as it was and no temporary file beside it; stale temporary files of its pattern are cleared.
# Needs root for the tmpfs (skipped without).
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"

"$tool" demo "$work/demo" >/dev/null || fail "demo"
"$tool" export "$work/demo/shapes.vga" --out "$work/ex" --palette "$work/demo/palettes.flx" \
    >/dev/null || fail "export"
printf 'the old archive\n' >"$work/old"

# The folder holds the old file only, and it is as it was.
expect_untouched() { # DIR WHAT
    cmp -s "$1/out.vga" "$work/old" || fail "$2: the old file changed"
    local names
    names=$(ls -A "$1")
    [[ $names == "out.vga" ]] || fail "$2: left behind: $names"
}

# 1. A full disk.
mkdir "$work/small"
if mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
    mounted="$work/small"
    cp "$work/old" "$work/small/out.vga"
    "$tool" pack "$work/ex" --out "$work/small/out.vga" --force 2>"$work/err"
    [[ $? == 1 ]] || fail "full disk: exit status not 1"
    grep -q "No space left on device" "$work/err" || fail "full disk: $(cat "$work/err")"
    expect_untouched "$work/small" "full disk"
    umount "$work/small"
    mounted=""
else
    echo "no tmpfs (not root?): full-disk case skipped" >&2
    skipped=1
fi

# 2. A write past the file size limit (RLIMIT_FSIZE, in 512-byte blocks).
mkdir "$work/limit"
cp "$work/old" "$work/limit/out.vga"
(ulimit -f 100 && exec "$tool" pack "$work/ex" --out "$work/limit/out.vga" --force) 2>"$work/err"
[[ $? == 1 ]] || fail "size limit: exit status not 1"
grep -q "File too large" "$work/err" || fail "size limit: $(cat "$work/err")"
expect_untouched "$work/limit" "size limit"

# 3. SIGTERM and SIGKILL once the new file is complete and being flushed: strace holds fsync
# for a while. The new file has no name yet (O_TMPFILE) where the file system allows, so that
# even SIGKILL leaves nothing behind.
mkdir "$work/signal"
cp "$work/old" "$work/signal/out.vga"
for signal in TERM KILL; do
    rm -f "$work/trace"
    strace -f -o "$work/trace" -e trace=fsync -e inject=fsync:delay_enter=4000000 \
        "$tool" pack "$work/ex" --out "$work/signal/out.vga" --force 2>/dev/null &
    tracer=$!
    for _ in $(seq 100); do
        grep -q 'fsync(' "$work/trace" 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'fsync(' "$work/trace" || fail "signal $signal: pack never flushed"
    packer=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null | awk '{print $1}')
    [[ -n $packer ]] || fail "signal $signal: pack's process not found"
    kill -"$signal" "$packer"
    wait "$tracer"
    status=$?
    want=$((128 + $(kill -l "$signal")))
    [[ $status == "$want" ]] || fail "signal: pack did not end by SIG$signal (status $status)"
    expect_untouched "$work/signal" "signal $signal"
done

# A temporary file of pack's own pattern left for more than an hour (by a run killed before
# O_TMPFILE, or on a file system without it) is cleared by the next write there; a recent one
# (perhaps another run's) and other files stay.
stale=$work/signal/.out.vga.0123456789ab.tmp
recent=$work/signal/.out.vga.ba9876543210.tmp
other=$work/signal/.other.vga.0123456789ab.tmp
printf 'left behind' | tee "$stale" "$recent" "$other" >/dev/null
touch -d '2 hours ago' "$stale" "$other"
"$tool" pack "$work/ex" --out "$work/signal/out.vga" --force >/dev/null || fail "stale: pack"
[[ ! -e $stale && -e $recent && -e $other ]] || fail "stale: left $(ls -A "$work/signal")"
rm "$recent" "$other"

# And a replace that succeeds gives the new archive.
"$tool" pack "$work/ex" --out "$work/signal/out.vga" --force >/dev/null || fail "replace"
"$tool" check "$work/signal/out.vga" >/dev/null || fail "replaced archive does not check"
[[ $(ls -A "$work/signal") == "out.vga" ]] || fail "replace left files behind"
[[ ${skipped:-0} == 1 ]] && exit 77
echo "pack safe write: ok"
