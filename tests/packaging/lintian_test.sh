#!/usr/bin/env bash
# Lintian finds no error and no warning in the package (informational tags are shown).
#   lintian_test.sh DEB
set -euo pipefail
# --no-cfg: the same profile whatever a user's lintianrc says.
lintian --no-cfg --display-info --fail-on error,warning "$1"
echo "lintian_test: ok"
