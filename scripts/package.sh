#!/usr/bin/env bash
# Configures and builds the Release tree, then the Debian package from it:
# build/morvel_VERSION_amd64.deb. Install it with: apt install ./build/morvel_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --build "${BUILD_DIR:-build}" -j "$(nproc)"
BUILD=${BUILD_DIR:-build}
(cd "$BUILD" && cpack -G DEB)
