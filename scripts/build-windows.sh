#!/usr/bin/env bash
# Cross-builds Skeinfly for 64-bit Windows on this Debian machine:
#   build-windows/Skeinfly_FFGL21.dll   the plug-in (exports plugMain alone,
#                                       needs only Windows' own DLLs)
#   build-windows/skeinfly-render.exe   the headless renderer
#   build-windows/skeinfly-check.exe    the FFGL plug-in checker
# The first run installs the cross tools and builds the dependencies from
# Debian's source packages into a cache outside the clone (see
# scripts/windows-deps.sh); later runs reuse it.
set -euo pipefail
cd "$(dirname "$0")/.."

deps=$(bash scripts/windows-deps.sh | tail -n 1)
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSKEINFLY_WIN_DEPS="$deps" \
  "${launcher[@]}" "$@" >build-windows.configure.log 2>&1 ||
  { cat build-windows.configure.log; exit 1; }
cmake --build build-windows -j"$(nproc)"
echo "built build-windows/Skeinfly_FFGL21.dll, skeinfly-render.exe and skeinfly-check.exe"
