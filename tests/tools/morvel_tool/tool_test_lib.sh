# shellcheck shell=bash
# Shared by the tool's shell tests, sourced with the test's arguments: tool (the program, the
# first argument, as an absolute path so that a test may change folder), work (a scratch
# folder, removed on exit), mounted (a test that mounts a file system in work sets it to the
# mount point, unmounted on exit) and fail.
# shellcheck disable=SC2034 # used by the scripts that source this file
tool=$(realpath "$1")
work=$(mktemp -d)
mounted=""
cleanup() {
    if [[ -n $mounted ]]; then umount "$mounted"; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
