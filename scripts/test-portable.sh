#!/usr/bin/env bash
# Proves the portable tarball (scripts/package-portable.sh) on Debian 13,
# in roots made with mmdebstrap from Debian's registry (scripts/debian-root.sh):
#
#   1. a bare root holding only libc6, libstdc++6, libegl1, libgl1, libopengl0
#      and libgl1-mesa-dri (no OpenCV, JUCE, FFmpeg or libepoxy): the probe
#      (tests/portable, itself linked like the module) loads the tarball's
#      module through plugMain on Mesa's software driver and draws the swarm
#      over a picture; it passes when the frame changed along the picture's
#      outlines and not elsewhere.
#   2. the Debian 13 build root, which has OBS 30: the tarball unpacked into
#      a fresh ~/.config/obs-studio/plugins/, OBS started under Xvfb; its log
#      must show the filter loaded from there and the module it found beside
#      itself opened.
#
#   scripts/test-portable.sh [TARBALL]   (default: out/skeinfly-<version>-linux-x86_64.tar.gz,
#                                         made first)
#
# SKEINFLY_DEBIAN13_ROOT names another root with OBS for step 2.
#
# Needs root (mounts, chroot, mmdebstrap) and, the first time, the network.
set -euo pipefail
cd "$(dirname "$0")/.."

die() { echo "test-portable: $*" >&2; exit 1; }

tarball=${1:-}
if [ -z "$tarball" ]; then
  bash scripts/package-portable.sh >&2
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
  tarball=out/skeinfly-$version-linux-x86_64.tar.gz
fi
[ -f "$tarball" ] || die "no $tarball"
SKEINFLY_TARGETS=skeinfly-portable-probe bash scripts/build.sh build >&2
probe=build/tests/portable/skeinfly-portable-probe

# Unpacked inside the clone, which in-root.sh mounts at the same path.
work=$PWD/build/portable-test
rm -rf "$work"
mkdir -p "$work/home/.config/obs-studio/plugins"
tar -xzf "$tarball" -C "$work/home/.config/obs-studio/plugins"
plugin=$work/home/.config/obs-studio/plugins/skeinfly-obs
module=$plugin/bin/64bit/Skeinfly_FFGL21.so
[ -f "$module" ] || die "$tarball holds no skeinfly-obs/bin/64bit/Skeinfly_FFGL21.so"

echo "== the module in a bare Debian 13 root"
bare=$(bash scripts/debian-root.sh 13 bare libc6 libstdc++6 libegl1 libgl1 libopengl0 libgl1-mesa-dri | tail -n1)
# None of the libraries the module carries may be in that root (zlib is part
# of every Debian, as dpkg needs it).
for lib in libepoxy.so.0 libopencv_core.so libopencv_imgproc.so libfreetype.so.6 libpng16.so.16 libjpeg.so.62; do
  if find "$bare/usr/lib" "$bare/lib" -name "$lib*" 2>/dev/null | grep -q .; then
    die "the bare root holds $lib"
  fi
done
bash scripts/in-root.sh "$bare" "$probe" "$module" "" "$work/frame.ppm"

echo "== the OBS plug-in in Debian 13's OBS, from the per-user folder"
if [ -n "${SKEINFLY_DEBIAN13_ROOT:-}" ]; then
  full=$SKEINFLY_DEBIAN13_ROOT
else
  mapfile -t packages < <(bash scripts/install-deps.sh --list 13)
  [ ${#packages[@]} -gt 0 ] || die "install-deps.sh --list 13 named no packages for the Debian 13 root"
  full=$(bash scripts/debian-root.sh 13 build "${packages[@]}" | tail -n1)
fi
home=$work/home
# A first start without the wizard or the update check.
cat >"$home/.config/obs-studio/global.ini" <<'EOF'
[General]
FirstRun=true
LastVersion=486539266
EnableAutoUpdates=false
[Basic]
Profile=Untitled
ProfileDir=Untitled
SceneCollection=Untitled
SceneCollectionFile=Untitled
EOF
# OBS logs "Startup complete" once every plug-in is loaded, and quits on
# SIGTERM; the log is the verdict, read after it has gone. (in-root.sh ends
# whatever is left when the script does.)
cat >"$work/obs-run.sh" <<'EOF'
set -u
export HOME=$1 XDG_CONFIG_HOME=$1/.config DISPLAY=:42
logs=$HOME/.config/obs-studio/logs
Xvfb :42 -screen 0 1280x800x24 -nolisten tcp >"$HOME/xvfb.out" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -e /tmp/.X11-unix/X42 ] && break
  sleep 0.1
done
obs --multi --disable-updater --disable-missing-files-check >"$HOME/obs.out" 2>&1 &
obs=$!
for _ in $(seq 900); do
  grep -qs 'Startup complete' "$logs"/*.txt && break
  kill -0 "$obs" 2>/dev/null || break
  sleep 0.2
done
kill -TERM "$obs" 2>/dev/null
wait "$obs"
kill -TERM "$xvfb"
cat "$logs"/*.txt
EOF
log=$(bash scripts/in-root.sh "$full" bash "$work/obs-run.sh" "$home")
printf '%s\n' "$log" >"$work/obs.log"
grep -q 'Startup complete' <<<"$log" || die "OBS did not start (log: $work/obs.log, output: $home/obs.out)"
if grep -q '\[skeinfly-obs\] not loaded' <<<"$log"; then die "the filter did not load (log: $work/obs.log)"; fi
grep -qF "[skeinfly-obs] effect module $module" <<<"$log" ||
  die "OBS did not load the filter with the module beside it (log: $work/obs.log)"
echo "OBS $(sed -n 's/.*OBS \([0-9][^ ]*\) (linux).*/\1/p' <<<"$log" | head -n1): the filter loaded from" \
  "$plugin and opened $module"
echo "== portable tarball: passed"
