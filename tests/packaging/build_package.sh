#!/usr/bin/env bash
# The package tests' fixture: makes the .deb from the build tree, as scripts/package.sh does,
# and unpacks it for the tests that look at the shipped files.
#   build_package.sh BUILD_DIR DEB ROOT
set -euo pipefail
build=$1
deb=$2
root=$3

rm -f "$deb"
if ! log=$(cd "$build" && cpack -G DEB 2>&1); then
  echo "build_package: cpack failed: $log" >&2
  exit 1
fi
[ -f "$deb" ] || {
  echo "build_package: cpack made no $deb" >&2
  exit 1
}
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
