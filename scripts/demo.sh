#!/usr/bin/env bash
# Installs what building and showing the demo needs, builds the viewer quietly, writes the demo
# data set and starts the viewer on it: in a window, or in this terminal when there is no
# desktop. Arguments are the viewer's.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=SCRIPTDIR/lib/quiet_build.sh
source scripts/lib/quiet_build.sh
scripts/setup.sh
quiet_build "${BUILD_DIR:-build}" morvel morvel-tool demo_data
cd "${BUILD_DIR:-build}/demo"
exec ../morvel "$@"
