#!/usr/bin/env bash
# Installs everything the build, the tests and the renderer need, from Debian's
# packages. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev libepoxy-dev
  libopencv-dev
  juce-modules-source libfreetype-dev libpng-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  binutils dpkg-dev unzip
  libglfw3-dev libimgui-dev nlohmann-json3-dev libcli11-dev xvfb xauth xdotool
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libaubio-dev libpulse-dev
  # The OBS filter: libobs to build against, OBS itself for the test of the real program.
  libobs-dev obs-studio libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
