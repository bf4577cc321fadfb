# shellcheck shell=bash
# Sourced by the scripts that make a Debian root of their own.
#
# apt_mirror: the Debian mirror apt on this machine is configured with (its first enabled
# source), so that a root made here comes from the same place; deb.debian.org when none is
# found. On stdout.
apt_mirror() {
    local mirror
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v '^\s*#' |
        grep -o -E 'https?://[^ ]*/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
    echo "${mirror:-http://deb.debian.org/debian}"
}
