#!/usr/bin/env bash
# Builds morvel, writes the demo data set and starts the viewer on it: in a window, or in this
# terminal when there is no desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build/demo
exec ../morvel "$@"
