#!/usr/bin/env bash
# Installs the Debian packages morvel needs (only those missing), then configures the Release
# tree in build/. Run as root or as a user who may use sudo.
#
#   scripts/setup.sh [--tests] [CMAKE_OPTION ...]
#
# Without --tests: what building the viewer and showing the demo needs (the compiler, CMake,
# SDL2, libpng, zlib, the console fonts and the headers the build reads); the tests and
# benchmarks are configured only where their libraries are installed already. With --tests:
# also everything the test command starts (the linters, the sanitizers' runtime, Xvfb and the
# terminals, the browsers and emscripten, valgrind, lintian, debootstrap, chafa and the small
# programs the test scripts call; a deb-src line, for the sources the web page's morvel-tool
# is built from), and the tests and benchmarks are configured.
set -euo pipefail
cd "$(dirname "$0")/.."

TESTS=""
if [ "${1:-}" = --tests ]; then
  TESTS=yes
  shift
fi

# Building the viewer, morvel-tool and the demo data set, and showing it in a window or in the
# terminal.
DEMO_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev zlib1g-dev libpng-dev console-setup-linux
  libcli11-dev nlohmann-json3-dev libfmt-dev
)
# Everything else the test command, the benchmarks and the other scripts call.
TEST_PACKAGES=(
  git clang clang-format clang-tidy libclang-rt-14-dev llvm-14
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool openbox x11-apps x11-utils imagemagick pngcheck strace valgrind hyperfine
  desktop-file-utils lintian bash-completion libglib2.0-bin debootstrap
  tmux xterm kitty mlterm libchafa-dev chafa
  patch time python3 jq procps stress-ng
  emscripten nodejs chromium firefox-esr fonts-dejavu-core
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

packages=("${DEMO_PACKAGES[@]}")
if [ -n "$TESTS" ]; then
  packages+=("${TEST_PACKAGES[@]}")
  # npm comes with some builds of node; Debian's own node needs Debian's npm beside it.
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  # As root apt-get runs directly; otherwise through sudo, keeping the environment so that
  # DEBIAN_FRONTEND reaches it.
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -E)
  apt_log=$(mktemp /tmp/morvel-apt.XXXXXX.log)
  if ! { "${as_root[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$apt_log" 2>&1; then
    tail -n 30 "$apt_log" >&2
    echo "setup: apt-get could not install the packages above (its whole log: $apt_log)" >&2
    exit 1
  fi
  echo "Installed (apt's log: $apt_log)"
fi

# The web page's morvel-tool is built from Debian's zlib and libpng sources (scripts/web.sh
# fetches them with apt-get source), which need a deb-src line for the mirror the packages
# come from.
if [ -n "$TESTS" ] && [ -f /etc/apt/sources.list.d/debian.sources ] &&
  ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  "${as_root[@]}" apt-get update -qq
fi

# The tests and benchmarks are configured where their libraries are there: always with
# --tests, and without it only when an earlier --tests installed them (so that showing the demo
# after the tests does not switch them off in the same tree).
with_tests=OFF
if [ -n "$TESTS" ] || { installed libgtest-dev && installed libbenchmark-dev; }; then
  with_tests=ON
fi

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVEL_BUILD_TESTS=$with_tests \
  -DMORVEL_BUILD_BENCH=$with_tests "$@" >"${TMPDIR:-/tmp}/morvel-configure.log" 2>&1 || {
  cat "${TMPDIR:-/tmp}/morvel-configure.log" >&2
  echo "setup: cmake could not configure $BUILD (above)" >&2
  exit 1
}
