#!/usr/bin/env bash
# Builds morvel, writes the demo data set and starts the viewer on it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build/demo
exec ../morvel "$@"
