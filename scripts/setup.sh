#!/usr/bin/env bash
# Installs the Debian packages morvel needs (only those missing), then configures and builds
# the Release tree in build/. Run as root or as a user who may use sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev zlib1g-dev libpng-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libfmt-dev
  xvfb xdotool openbox x11-apps x11-utils imagemagick pngcheck strace valgrind hyperfine
  desktop-file-utils lintian bash-completion libglib2.0-bin debootstrap
  tmux
  xterm kitty mlterm libchafa-dev chafa
  llvm-14 patch time python3
  emscripten nodejs chromium firefox-esr fonts-dejavu-core
)
# npm comes with some builds of node; Debian's own node needs Debian's npm beside it.
command -v npm >/dev/null || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # As root apt-get runs directly; otherwise through sudo, keeping the environment so that
  # DEBIAN_FRONTEND reaches it.
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -E)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
