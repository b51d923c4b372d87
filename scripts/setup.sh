#!/bin/sh
# Installs what is missing on a Debian 12 machine, then configures and builds
# everything into build/. Safe to re-run: installed packages are skipped and the
# build is incremental.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake pkg-config
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev libx11-dev
  libsdl1.2-dev libsdl-image1.2-dev libfreetype-dev libvorbis-dev libsoxr-dev libstb-dev
  libgtest-dev xvfb xdotool imagemagick x11-utils x11-apps
  fonts-dejavu-core fonts-dejavu-extra fonts-comfortaa fonts-liberation2 fonts-freefont-ttf
  fonts-roboto-unhinted
  dpkg-dev file desktop-file-utils sound-theme-freedesktop sox vorbis-tools"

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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
