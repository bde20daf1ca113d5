#!/usr/bin/env bash
# Makes, or finds in the cache, a Debian root directory with the given
# packages, made with mmdebstrap from Debian's registry:
#
#   scripts/debian-root.sh RELEASE NAME [PACKAGE...]
#
#   RELEASE  12, 13, bookworm, trixie, debian12 or debian13
#   NAME     a word for people reading the cache folder (e.g. build, bare)
#
# The root lies in
#
#   ${SKEINFLY_CACHE:-~/.cache/skeinfly}/debian-root/<codename>-<NAME>-<key>/root
#
# <key> is a hash of the release, the sorted package list and the recipe
# below (comments left out): another package or another mmdebstrap option
# makes a new root next to the old one. With a warm cache the script only
# prints. The last line on stdout is the root's path; the rest goes to stderr.
#
# The root is a base to be used through scripts/in-root.sh, which lays a
# throw-away layer over it for each run: nothing a run does reaches the cached
# root. Making one needs root (mmdebstrap's root mode) and the network.
set -euo pipefail

CACHE=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}

usage() {
  echo "usage: $0 RELEASE NAME [PACKAGE...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
release=$1
name=$2
shift 2
case "$release" in
12 | bookworm | debian12) codename=bookworm ;;
13 | trixie | debian13) codename=trixie ;;
*) echo "debian-root: unknown release $release (12 or 13)" >&2 && exit 2 ;;
esac
[[ "$name" =~ ^[a-z0-9][a-z0-9-]*$ ]] || { echo "debian-root: NAME must be a lower-case word" >&2 && exit 2; }
mapfile -t packages < <(printf '%s\n' "$@" | sed '/^$/d' | sort -u)

# >>> recipe ---------------------------------------------------------------
MIRROR=http://deb.debian.org/debian
SECURITY=http://deb.debian.org/debian-security

make_root() {
  local target=$1 include
  include=$(
    IFS=,
    echo "${packages[*]}"
  )
  # The essential set, then the packages as install-deps.sh installs them
  # (no recommends). The package lists stay, so that apt inside the root
  # can install a local .deb and resolve its dependencies.
  mmdebstrap --mode=root --variant=essential --format=directory \
    --aptopt='APT::Install-Recommends "false"' \
    --skip=cleanup/apt/lists \
    ${include:+--include="$include"} \
    "$codename" "$target" \
    "deb $MIRROR $codename main" \
    "deb $MIRROR $codename-updates main" \
    "deb $SECURITY $codename-security main"
  # A machine id and a hostname of its own: OBS and dbus-less programs ask.
  printf '%s\n' 0123456789abcdef0123456789abcdef >"$target/etc/machine-id"
  echo "skeinfly-$codename" >"$target/etc/hostname"
}
# <<< recipe ---------------------------------------------------------------

recipe=$(sed -n '/^# >>> recipe/,/^# <<< recipe/p' "${BASH_SOURCE[0]}" | grep -v '^\s*#')
key=$(printf '%s\n' "$codename" "${packages[@]}" "$recipe" | sha256sum | cut -c1-12)
dir="$CACHE/debian-root/$codename-$name-$key"

if [ ! -f "$dir/complete" ]; then
  mkdir -p "$CACHE/debian-root"
  # One maker per root: another run waiting here uses what the first made.
  exec 9>"$dir.lock"
  flock 9
  if [ ! -f "$dir/complete" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "debian-root: making a root needs root" >&2 && exit 1; }
    if ! command -v mmdebstrap >/dev/null; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap >&2 ||
        { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
          mmdebstrap >&2; }
    fi
    echo "debian-root: making $dir (Debian $codename, ${#packages[@]} packages)" >&2
    rm -rf --one-file-system "$dir"
    mkdir -p "$dir"
    started=$SECONDS
    make_root "$dir/root" >&2 || {
      rm -rf --one-file-system "$dir"
      echo "debian-root: mmdebstrap failed" >&2
      exit 1
    }
    printf '%s\n' "${packages[@]}" >"$dir/packages"
    echo "debian-root: made in $((SECONDS - started)) s" >&2
    touch "$dir/complete"
  fi
  exec 9>&-
fi
echo "$dir/root"
