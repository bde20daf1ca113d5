#!/usr/bin/env bash
# Builds and runs the Linux test suite on Debian 13 (trixie): gcc 14, JUCE 8,
# FFmpeg 7.1, OpenCV 4.10 and OBS 30, then builds everything again with
# clang 19 (build-debian13-clang/), in a root made with mmdebstrap from
# Debian's registry (scripts/debian-root.sh) that holds what
# scripts/install-deps.sh installs there. The suite includes the libobs tests
# and the real OBS program's test, each with its own Xvfb.
#   scripts/test-debian13.sh                 the stage, as scripts/test.sh runs it
#   SKEINFLY_TESTS_REGEX=obs scripts/test-debian13.sh   only the matching tests
#
# The build lies in build-debian13/ of this clone; the root and the compiler
# cache (ccache) lie in ${SKEINFLY_CACHE:-~/.cache/skeinfly}, so a second run
# only builds what changed. The first run makes the root (about 850
# packages from deb.debian.org, 2.9 GB). Needs root: mounts, chroot, mmdebstrap.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--inside" ]; then
  # The root's own dependency script finds everything installed; a package
  # missing from the root fails here, before the build.
  bash scripts/install-deps.sh
  echo "== Debian $(cat /etc/debian_version): build"
  # Against Debian 13's shared libraries: the portable module is made on the
  # oldest release, whose glibc every newer one runs.
  SKEINFLY_PORTABLE_DEPS= bash scripts/build.sh build-debian13
  echo "== Debian $(cat /etc/debian_version): test"
  bash scripts/suite.sh build-debian13 ${SKEINFLY_TESTS_REGEX:+-R "$SKEINFLY_TESTS_REGEX"}
  bash scripts/readme-examples.sh build-debian13
  if [ -z "${SKEINFLY_TESTS_REGEX:-}" ]; then
    # The release's clang builds everything too, warnings as errors; its
    # tests are the ones above, built by gcc.
    echo "== Debian $(cat /etc/debian_version): clang $(clang -dumpversion) build"
    CC=clang CXX=clang++ SKEINFLY_PORTABLE_DEPS= bash scripts/build.sh build-debian13-clang >build-debian13-clang.log 2>&1 ||
      { tail -n 60 build-debian13-clang.log; exit 1; }
  fi
  exit 0
fi

cache=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}
mapfile -t packages < <(bash scripts/install-deps.sh --list 13)
root=$(bash scripts/debian-root.sh 13 build "${packages[@]}" | tail -n1)
mkdir -p "$cache/ccache-debian13"
started=$SECONDS
bash scripts/in-root.sh --bind "$cache/ccache-debian13" /var/cache/skeinfly-ccache \
  --env CCACHE_DIR=/var/cache/skeinfly-ccache --env CCACHE_MAXSIZE=4G \
  ${SKEINFLY_TESTS_REGEX:+--env "SKEINFLY_TESTS_REGEX=$SKEINFLY_TESTS_REGEX"} \
  "$root" bash scripts/test-debian13.sh --inside
echo "== Debian 13 stage: passed in $((SECONDS - started)) s"
