#!/usr/bin/env bash
# Builds the Windows module and renderer and tests them under Wine, on Mesa's
# llvmpipe through Wine's WGL: the host tests against the DLL (its export and
# import tables, every code through plugMain, frames on a WGL context) and
# the host-behaviour table against the DLL, then the Windows renderer against this machine's Linux build (build/ must hold
# it: scripts/test.sh builds it first), then skeinfly-check.exe on the DLL and
# the Windows fixture plug-ins (each planted fault fails exactly its row),
# then the zip's contents.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh
# The Wine prefix and settings that scripts/windows-deps.sh prepared.
set -a
# shellcheck disable=SC1091
source "${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}/windows-deps.env"
set +a

echo "== Windows tests under Wine"
# One X server for every Wine program (Wine's OpenGL goes through GLX), ended
# with this script.
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb 1280x1024x24
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
SKEINFLY_WINDOWS_RENDER="$PWD/build-windows/skeinfly-render.exe" \
  build/tests/render/render_tool_tests --gtest_filter="WindowsRender.*" --gtest_brief=1
SKEINFLY_WINDOWS_CHECK="$PWD/build-windows/skeinfly-check.exe" \
  build/tests/check/check_tool_tests --gtest_filter="WindowsCheck.*" --gtest_brief=1
stop_xvfb

echo "== the Windows zip"
bash scripts/check-install.sh windows
