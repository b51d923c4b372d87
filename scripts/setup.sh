#!/bin/sh
# Installs what is missing on a Debian 12 machine, then configures and builds
# everything into build/. Safe to re-run: installed packages are skipped and the
# build is incremental.
#
# scripts/setup.sh --toolkit-only [BUILD_DIR]: only what the library needs (the
# compiler, CMake and the system libraries it links), and only the library and
# the atlas builder built, without tests or benchmarks, into BUILD_DIR (build/ by
# default); then `cmake --install BUILD_DIR --component toolkit` installs it.
set -eu
cd "$(dirname "$0")/.."

toolkit_only=0
if [ "${1:-}" = "--toolkit-only" ]; then
  toolkit_only=1
  build_dir=${2:-build}
fi
TOOLKIT_PACKAGES="build-essential cmake pkg-config
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev libx11-dev
  libsdl1.2-dev libsdl-image1.2-dev libfreetype-dev libvorbis-dev libsoxr-dev
  libsndfile1-dev libpulse-dev"

PACKAGES="$TOOLKIT_PACKAGES libstb-dev sox vorbis-tools
  libgtest-dev xvfb xdotool imagemagick x11-utils x11-apps
  fonts-dejavu-core fonts-dejavu-extra fonts-comfortaa fonts-liberation2 fonts-freefont-ttf
  fonts-roboto-unhinted
  dpkg-dev file desktop-file-utils sound-theme-freedesktop doxygen
  lintian openbox fluxbox x11-xkb-utils"
[ "$toolkit_only" -eq 0 ] || PACKAGES=$TOOLKIT_PACKAGES

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=""
  else
    sudo="sudo"
  fi
  $sudo apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi

if [ "$toolkit_only" -eq 1 ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_TESTS=OFF -DZENTROVA_BENCH=OFF >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target toolkit atlas_builder
  exit 0
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_TESTS=ON -DZENTROVA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
