#!/usr/bin/env bash
# Builds the Release tree (as scripts/setup.sh does) and the Debian package from it:
# build/morvel_VERSION_amd64.deb. Install it with: apt install ./build/morvel_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${BUILD_DIR:-build}
(cd "$BUILD" && cpack -G DEB)
