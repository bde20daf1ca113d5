#!/usr/bin/env bash
# Configures and builds one build directory: scripts/build.sh DIR [cmake options...]
# SKEINFLY_TARGETS="a b" builds only those targets (and what they need).
# The module links the static libraries of scripts/linux-static-deps.sh, built
# once into the cache (the first time takes long; see there). A prefix of
# one's own may be named in SKEINFLY_PORTABLE_DEPS; set it empty for a module
# linked against the system's shared libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
# ccache keeps objects across clones and build folders (JUCE and OpenCV
# headers dominate a cold build); paths are taken relative to the clone.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ -z "${SKEINFLY_PORTABLE_DEPS+set}" ]; then
  SKEINFLY_PORTABLE_DEPS=$(bash scripts/linux-static-deps.sh | tail -n 1)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DSKEINFLY_PORTABLE_DEPS="$SKEINFLY_PORTABLE_DEPS" "$@" >"$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
# shellcheck disable=SC2086
cmake --build "$dir" -j"$(nproc)" ${SKEINFLY_TARGETS:+--target $SKEINFLY_TARGETS}
