#!/usr/bin/env bash
# Runs a command inside a root from scripts/debian-root.sh:
#
#   scripts/in-root.sh [--bind HOST_DIR ROOT_DIR]... [--env NAME=VALUE]... ROOT COMMAND...
#
# The command runs as root in the clone's folder, which is bind-mounted at the
# same path as outside, with a fresh /proc, and /dev and /sys from the
# machine. It sees the root through a throw-away layer (overlayfs): what it
# installs or writes outside the clone and the --bind folders is gone
# afterwards, and the cached root stays as it was made.
#
# Everything happens in mount and PID namespaces of the run's own: when the
# command ends, every process it left (an X server, a daemon) is killed and
# every mount is gone with the namespace, also when the run is interrupted.
# The exit status is the command's.
set -euo pipefail

clone=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CACHE=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}

usage() {
  echo "usage: $0 [--bind HOST_DIR ROOT_DIR]... [--env NAME=VALUE]... ROOT COMMAND..." >&2
  exit 2
}
binds=()
envs=()
while [ $# -gt 0 ]; do
  case "$1" in
  --bind)
    [ $# -ge 3 ] || usage
    [ -d "$2" ] || { echo "in-root: no folder $2" >&2 && exit 2; }
    binds+=("$(cd "$2" && pwd)" "$3")
    shift 3
    ;;
  --env)
    if [ $# -lt 2 ] || [[ "$2" != *=* ]]; then usage; fi
    envs+=("$2")
    shift 2
    ;;
  *) break ;;
  esac
done
[ $# -ge 2 ] || usage
base=$(cd "$1" && pwd)
shift
[ -x "$base/bin/sh" ] || { echo "in-root: $base is no root (no /bin/sh)" >&2 && exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "in-root: needs root (mounts and chroot)" >&2 && exit 1; }

# The run's layer next to the cache, on a real file system (overlayfs wants
# its upper folder off overlayfs).
mkdir -p "$CACHE/runs"
run=$(mktemp -d "$CACHE/runs/run.XXXXXX")
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  # The namespace took its mounts with it; this only catches a run whose
  # namespace could not be made.
  umount -R "$run/merged" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
mkdir "$run/upper" "$run/work" "$run/merged"

# Inside the new namespaces: the layer, the kernel's folders, the clone and
# the extra folders, then the command under chroot with a clean environment.
# PID 1 of the namespace is this shell; when it ends the kernel kills the
# rest.
# shellcheck disable=SC2016  # expanded by the inner shell
inner='
set -euo pipefail
base=$1 run=$2 clone=$3
shift 3
merged=$run/merged
mount -t overlay skeinfly-root -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$merged"
mount -t proc proc "$merged/proc"
mount --rbind /dev "$merged/dev"
mount --rbind /sys "$merged/sys"
mount -t tmpfs -o mode=1777 tmpfs "$merged/dev/shm"
cp /etc/resolv.conf "$merged/etc/resolv.conf" 2>/dev/null || true
mkdir -p "$merged$clone"
mount --bind "$clone" "$merged$clone"
# A worktree clone keeps its repository elsewhere: git inside needs it too.
common=$(git -C "$clone" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
if [ -n "$common" ] && [ "${common#"$clone"/}" = "$common" ]; then
  mkdir -p "$merged$common"
  mount --bind -o ro "$common" "$merged$common"
fi
nbinds=$1
shift
for ((i = 0; i < nbinds; i++)); do
  mkdir -p "$merged$2"
  mount --bind "$1" "$merged$2"
  shift 2
done
nenvs=$1
shift
envs=()
for ((i = 0; i < nenvs; i++)); do
  envs+=("$1")
  shift
done
status=0
chroot "$merged" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" "${envs[@]}" \
  /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$clone" "$@" || status=$?
exit "$status"
'
status=0
unshare --mount --pid --fork --propagation private -- bash -c "$inner" in-root "$base" "$run" "$clone" \
  $((${#binds[@]} / 2)) "${binds[@]}" ${#envs[@]} "${envs[@]}" "$@" || status=$?
exit "$status"
