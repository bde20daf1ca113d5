#!/usr/bin/env bash
# Installs everything the build, the tests and the renderer need, from Debian's
# packages, on Debian 12 (bookworm) or Debian 13 (trixie). Safe to run again:
# apt-get skips what is already there.
#   scripts/install-deps.sh                 installs for this machine's release
#   scripts/install-deps.sh --list RELEASE  prints the list for 12 or 13
set -euo pipefail

release_of_machine() {
  # shellcheck disable=SC1091
  (. /etc/os-release && echo "${VERSION_CODENAME:-${VERSION_ID:-}}")
}

# The list for one release; the names differ only where Debian renamed a
# package between the two.
packages_for() {
  local clang_rt extra=()
  case "$1" in
  12 | bookworm)
    clang_rt=libclang-rt-14-dev
    # FFTW's archive, which the portable OBS filter takes inside beside
    # aubio's; the portable files are built on Debian 12.
    extra=(libfftw3-dev)
    ;;
  13 | trixie) clang_rt=libclang-rt-dev ;;
  *)
    echo "install-deps: Debian $1 is not one this builds on (12 bookworm or 13 trixie)" >&2
    return 1
    ;;
  esac
  printf '%s\n' \
    build-essential cmake ninja-build pkg-config git ccache \
    libegl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev libepoxy-dev \
    libopencv-dev \
    juce-modules-source libfreetype-dev libpng-dev libjpeg-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang "$clang_rt" llvm \
    binutils dpkg-dev file unzip \
    libglfw3-dev libimgui-dev nlohmann-json3-dev libcli11-dev xvfb xauth xdotool \
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libaubio-dev libpulse-dev \
    libobs-dev obs-studio libx11-dev "${extra[@]}"
  # file: CPack reads the packaged files' types with it. The last line:
  # libobs to build the OBS filter against, OBS itself for the test of the
  # real program.
}

if [ "${1:-}" = "--list" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --list RELEASE" >&2 && exit 2; }
  packages_for "$2"
  exit 0
fi

list=$(packages_for "$(release_of_machine)")
mapfile -t packages <<<"$list"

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
