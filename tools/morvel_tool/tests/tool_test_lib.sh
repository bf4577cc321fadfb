# shellcheck shell=bash
# Shared by the tool's shell tests, sourced with the test's arguments: tool (the program, the
# first argument), work (a scratch folder, removed on exit) and fail.
# shellcheck disable=SC2034 # used by the scripts that source this file
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
