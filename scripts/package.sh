#!/usr/bin/env bash
# Builds the packages into out/:
#   out/debian12/skeinfly_<version>~deb12_amd64.deb      Debian 12 (bookworm)
#   out/debian12/skeinfly-obs_<version>~deb12_amd64.deb
#   out/debian13/skeinfly_<version>~deb13_amd64.deb      Debian 13 (trixie)
#   out/debian13/skeinfly-obs_<version>~deb13_amd64.deb
#       skeinfly: the programs in bin/, the module in lib/skeinfly/, docs and
#       licences in share/doc/skeinfly/; skeinfly-obs: the OBS Studio filter
#       in OBS's folders, needing obs-studio and skeinfly. Each release's
#       packages are built on that release (this machine, or a root made by
#       scripts/debian-root.sh), so dpkg-shlibdeps declares that release's
#       libraries. Both ship the module built on Debian 12 once it needs
#       nothing of Debian 12's but glibc, the C++ runtime and GL.
#   out/skeinfly_<version>_win64.zip     with --windows: Skeinfly_FFGL21.dll,
#       skeinfly-render.exe, skeinfly-check.exe, README, LICENSE and the
#       notices, in one folder. The first Windows build takes about 20
#       minutes, installs Wine and the mingw-w64 compilers and adds the i386
#       architecture to apt (scripts/windows-deps.sh).
#
#   scripts/package.sh [--windows] [RELEASE...]   RELEASE: 12 or 13 (default both)
set -euo pipefail
cd "$(dirname "$0")/.."

# The libraries a module may need and still run on any distribution:
# glibc's, the C++ runtime's and the GL driver's.
portable_module() {
  local needed
  needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  ! grep -qvE '^(libc|libm|libdl|libpthread|libstdc\+\+|libgcc_s|libGL|libEGL|libOpenGL|ld-linux-x86-64)\.so' \
    <<<"$needed"
}

release_of_machine() {
  # shellcheck disable=SC1091
  (. /etc/os-release && echo "${VERSION_ID:-}")
}

# Builds and packs for the release of the machine it runs on (called
# inside a root for the other release): scripts/package.sh --here BUILD_DIR [MODULE]
if [ "${1:-}" = "--here" ]; then
  build=$2
  module=${3:-}
  release=$(release_of_machine)
  bash scripts/install-deps.sh
  # A module built elsewhere is shipped: this build's own links against the
  # release's shared libraries, as its test stage builds it in the same
  # folder, rather than static archives built here for nothing.
  [ -z "$module" ] || export SKEINFLY_PORTABLE_DEPS=
  bash scripts/build.sh "$build" -DSKEINFLY_SHIPPED_MODULE="$module"
  rm -rf "out/cpack-debian$release" "out/debian$release"
  mkdir -p "out/debian$release"
  cpack --config "$build/CPackConfig.cmake" -B "$PWD/out/cpack-debian$release" >"out/cpack-debian$release.log" 2>&1 ||
    { cat "out/cpack-debian$release.log"; exit 1; }
  cp out/cpack-debian"$release"/skeinfly*.deb "out/debian$release/"
  rm -rf "out/cpack-debian$release"
  exit 0
fi

windows=false
releases=()
for argument in "$@"; do
  case "$argument" in
  --windows) windows=true ;;
  --linux) ;; # the packages for Linux are made anyway
  12 | 13) releases+=("$argument") ;;
  *) echo "usage: $0 [--windows] [12] [13]" >&2 && exit 2 ;;
  esac
done
[ ${#releases[@]} -gt 0 ] || releases=(12 13)
wanted() { [[ " ${releases[*]} " == *" $1 "* ]]; }

cache=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}
here=$(release_of_machine)
mkdir -p out

# One release: here in build/, or in that release's build root in
# build-debian<release>/ (the same folder as its test stage, so one build
# serves both).
package_release() {
  local release=$1 module=${2:-} root packages
  if [ "$release" = "$here" ]; then
    bash scripts/package.sh --here build "$module"
    return
  fi
  mapfile -t packages < <(bash scripts/install-deps.sh --list "$release")
  root=$(bash scripts/debian-root.sh "$release" build "${packages[@]}" | tail -n1)
  mkdir -p "$cache/ccache-debian$release"
  bash scripts/in-root.sh --bind "$cache/ccache-debian$release" /var/cache/skeinfly-ccache \
    --env CCACHE_DIR=/var/cache/skeinfly-ccache --env CCACHE_MAXSIZE=4G \
    "$root" bash scripts/package.sh --here "build-debian$release" "$module"
}

if wanted 12; then
  echo "== Debian 12 packages"
  package_release 12
fi
if wanted 13; then
  module12=$([ "$here" = 12 ] && echo build || echo build-debian12)/Skeinfly_FFGL21.so
  shipped=""
  if [ -f "$module12" ] && portable_module "$module12"; then
    shipped=$PWD/$module12
  else
    echo "package.sh: the Debian 12 module needs Debian 12's libraries; Debian 13's packages ship their own build" >&2
  fi
  echo "== Debian 13 packages"
  package_release 13 "$shipped"
fi

# >>> the portable tarball (out/skeinfly-<version>-linux-x86_64.tar.gz) is
# made here by its own script, once that script exists.
if [ -f scripts/package-portable.sh ]; then
  bash scripts/package-portable.sh
fi
# <<<

if $windows; then
  bash scripts/build-windows.sh
  rm -rf out/cpack-windows
  cpack --config build-windows/CPackConfig.cmake -B "$PWD/out/cpack-windows" >out/cpack-windows.log 2>&1 ||
    { cat out/cpack-windows.log; exit 1; }
  cp out/cpack-windows/skeinfly_*.zip out/
fi
ls -1 out/debian1[23]/*.deb out/skeinfly*_* 2>/dev/null || true
