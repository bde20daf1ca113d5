#!/usr/bin/env bash
# Builds the packages into out/:
#   out/skeinfly_<version>_amd64.deb   Linux: the programs in bin/, the module
#                                      in lib/skeinfly/, docs and licences in
#                                      share/doc/skeinfly/; its Debian
#                                      dependencies declared
#   out/skeinfly-obs_<version>_amd64.deb  Linux, where libobs-dev is installed:
#                                      the OBS Studio filter in OBS's folders,
#                                      needing obs-studio and skeinfly
#   out/skeinfly_<version>_win64.zip   Windows: Skeinfly_FFGL21.dll,
#                                      skeinfly-render.exe, README, LICENSE
#                                      and the notices, in one folder
#   scripts/package.sh --linux         the .deb alone
# The first Windows build takes long (see scripts/windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

linux_only=false
[ "${1:-}" = "--linux" ] && linux_only=true

bash scripts/install-deps.sh
mkdir -p out
bash scripts/build.sh build
rm -rf out/cpack-linux
cpack --config build/CPackConfig.cmake -B "$PWD/out/cpack-linux" >out/cpack-linux.log 2>&1 ||
  { cat out/cpack-linux.log; exit 1; }
cp out/cpack-linux/skeinfly*.deb out/

if ! $linux_only; then
  bash scripts/build-windows.sh
  rm -rf out/cpack-windows
  cpack --config build-windows/CPackConfig.cmake -B "$PWD/out/cpack-windows" >out/cpack-windows.log 2>&1 ||
    { cat out/cpack-windows.log; exit 1; }
  cp out/cpack-windows/skeinfly_*.zip out/
fi
ls -1 out/skeinfly*_*
