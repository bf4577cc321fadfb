#!/usr/bin/env bash
# Builds the viewer as a web page into build-web/site/ (index.html, the WebAssembly module and
# its script, the page's script and style, the demo data set): a folder that works from any
# static web server, offline. Uses Debian's emscripten; the font generator and the demo writer
# come from a native build in build-web-host/, made first.
#
#   scripts/web.sh           build the site
#   scripts/web.sh --tests   the same, and what the page's tests need: the native programs they
#                            compare with (morvel-tool's export among them), puppeteer-core (npm ci in tests/displays/web/), the tests
#                            in build-web/ (ctest --test-dir build-web)
#   scripts/web.sh --serve   build it, then serve it on http://127.0.0.1:PORT/ (PORT=8080)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
HOST=${HOST_BUILD_DIR:-build-web-host}
WEB=${WEB_BUILD_DIR:-build-web}

serve=no
tests=no
for arg in "$@"; do
  case $arg in
  --serve) serve=yes ;;
  --tests) tests=yes ;;
  *) echo "usage: scripts/web.sh [--tests] [--serve]" >&2; exit 2 ;;
  esac
done

command -v emcmake >/dev/null || {
  echo "web.sh: emcmake not found: install Debian's emscripten (scripts/setup.sh does)" >&2
  exit 1
}
# Debian's emscripten finds its node modules (acorn) only here with the node of this machine.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The programs that run at build time, and those the page's tests compare with.
host_targets=(psf2c morvel-demo)
[ "$tests" = yes ] && host_targets+=(morvel-memshot morvel-window-fixtures morvel-tool)
# A native build that exists is used as it is configured (the test command passes build/);
# a new one is made with only what is needed, and made again for the tests when it has none.
if [ ! -f "$HOST/CMakeCache.txt" ] ||
  { [ "$tests" = yes ] && grep -qE '^MORVEL_BUILD_(TESTS|TOOL):BOOL=OFF' "$HOST/CMakeCache.txt"; }; then
  host_options=(-DMORVEL_BUILD_BENCH=OFF -DMORVEL_BUILD_TOOL=OFF)
  if [ "$tests" = yes ]; then
    host_options=(-DMORVEL_BUILD_BENCH=OFF -DMORVEL_BUILD_TOOL=ON -DMORVEL_BUILD_TESTS=ON -DMORVEL_BUILD_SDL=ON)
  else
    host_options+=(-DMORVEL_BUILD_TESTS=OFF -DMORVEL_BUILD_SDL=OFF)
  fi
  cmake -S . -B "$HOST" -DCMAKE_BUILD_TYPE=Release "${host_options[@]}" >/dev/null
fi
cmake --build "$HOST" -j "$JOBS" --target "${host_targets[@]}"

if [ "$tests" = yes ]; then
  # puppeteer-core as the lockfile pins it; the browsers are Debian's, never downloaded.
  lock=tests/displays/web/package-lock.json
  if [ ! -f tests/displays/web/node_modules/.package-lock.json ] || [ "$lock" -nt tests/displays/web/node_modules/.package-lock.json ]; then
    (cd tests/displays/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

# zlib and libpng for the page's morvel-tool, which Debian's emscripten has no ports of: Debian's
# own sources of the versions this machine has (apt-get source needs a deb-src line, which
# scripts/setup.sh adds), unpacked once into $WEB-sources/ and compiled by emcc with the site.
sources=$WEB-sources
if ! compgen -G "$sources/zlib-*/deflate.c" >/dev/null || ! compgen -G "$sources/libpng1.6-*/png.c" >/dev/null; then
  mkdir -p "$sources"
  (cd "$sources" && apt-get source -qq zlib libpng1.6 >/dev/null) || {
    echo "web.sh: apt-get source zlib libpng1.6 failed: it needs a deb-src line (scripts/setup.sh --tests adds one)" >&2
    exit 1
  }
fi
zlib_source=$(realpath "$(dirname "$(compgen -G "$sources/zlib-*/deflate.c" | head -1)")")
libpng_source=$(realpath "$(dirname "$(compgen -G "$sources/libpng1.6-*/png.c" | head -1)")")

emcmake cmake -S . -B "$WEB" -DCMAKE_BUILD_TYPE=Release \
  -DMORVEL_HOST_TOOLS="$(realpath "$HOST")" -DMORVEL_ZLIB_SOURCE="$zlib_source" -DMORVEL_LIBPNG_SOURCE="$libpng_source" -DMORVEL_WEB_TESTS="$([ "$tests" = yes ] && echo ON || echo OFF)" \
  -DMORVEL_BUILD_SDL=OFF -DMORVEL_BUILD_TESTS=OFF -DMORVEL_BUILD_BENCH=OFF -DMORVEL_BUILD_TOOL=OFF \
  >/dev/null
cmake --build "$WEB" -j "$JOBS"
echo "web.sh: the site is in $WEB/site/"

if [ "$serve" = yes ]; then
  port=${PORT:-8080}
  echo "web.sh: serving $WEB/site/ on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WEB/site"
fi
