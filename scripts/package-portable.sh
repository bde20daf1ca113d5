#!/usr/bin/env bash
# Makes out/skeinfly-<version>-linux-x86_64.tar.gz, Skeinfly for any Linux
# distribution with glibc, the C++ runtime and a GL driver:
#
#   skeinfly-obs/bin/64bit/skeinfly-obs.so      the OBS filter
#   skeinfly-obs/bin/64bit/Skeinfly_FFGL21.so   the portable effect module
#   skeinfly-obs/data/locale/                   the filter's texts
#   skeinfly-obs/README.md, LICENSE, THIRD_PARTY_NOTICES.md, licenses/
#                                               (licenses/linked/: those of the
#                                               libraries the files carry)
#
# OBS's per-user layout: unpacked into ~/.config/obs-studio/plugins/ it is
# a plug-in OBS loads, and the filter finds the module beside itself. The
# module alone goes into any FFGL host's plug-in folder.
#
#   scripts/package-portable.sh [BUILD_DIR]    (default build/)
#
# Builds what it packs in BUILD_DIR (scripts/build.sh), and refuses files
# that need a library beyond the allowed ones or a newer glibc than the
# README's "Any other distribution" promises.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}

die() { echo "package-portable: $*" >&2; exit 1; }

SKEINFLY_TARGETS="Skeinfly_FFGL21 skeinfly-obs-portable" bash scripts/build.sh "$dir"
folder=$dir/portable/skeinfly-obs
[ -f "$folder/bin/64bit/skeinfly-obs.so" ] ||
  die "$dir made no portable OBS plug-in (is libobs-dev installed, and the static libraries' prefix set?)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
[ -n "$version" ] || die "$dir holds no configured build"

# What the files may need: glibc, the C++ runtime, the GL driver, and for
# the filter libobs.
allowed='^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|libstdc\+\+\.so\.6|libgcc_s\.so\.1|libGL\.so\.1|libEGL\.so\.1|libOpenGL\.so\.0)$'
check_needed() {
  local file=$1 extra=${2:-} lib
  for lib in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [[ $lib =~ $allowed ]] || { [ -n "$extra" ] && [ "$lib" = "$extra" ]; } ||
      die "$file needs $lib, which is not part of every distribution"
  done
}
check_needed "$folder/bin/64bit/Skeinfly_FFGL21.so"
check_needed "$folder/bin/64bit/skeinfly-obs.so" libobs.so.0

# The newest glibc symbol version either file binds to is the oldest glibc
# they run on; the README states it.
newest_glibc() {
  objdump -T "$@" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n1
}
glibc=$(newest_glibc "$folder"/bin/64bit/*.so)
section() { awk '/^## /{on = ($0 ~ /^## Any other distribution/)} on' README.md; }
promised=$(section | sed -n 's/.*glibc \([0-9][0-9.]*\) or newer.*/\1/p' | head -n1)
[ -n "$promised" ] || die "README.md's \"Any other distribution\" names no oldest glibc"
[ "$(printf '%s\n%s\n' "$glibc" "$promised" | sort -V | tail -n1)" = "$promised" ] ||
  die "the files need glibc $glibc, newer than the $promised README.md promises"

# And the same for the C++ runtime.
cxx=$(objdump -T "$folder"/bin/64bit/*.so | grep -o 'GLIBCXX_[0-9][0-9.]*' | sed 's/GLIBCXX_//' | sort -V | tail -n1)
# shellcheck disable=SC2016 # the backticks are the README's, not a command
promised_cxx=$(section | sed -n 's/.*`GLIBCXX_\([0-9][0-9.]*\)`.*/\1/p' | head -n1)
[ -n "$promised_cxx" ] || die "README.md's \"Any other distribution\" names no GLIBCXX version"
[ "$(printf '%s\n%s\n' "$cxx" "$promised_cxx" | sort -V | tail -n1)" = "$promised_cxx" ] ||
  die "the files need GLIBCXX_$cxx, newer than the $promised_cxx README.md promises"

name=skeinfly-$version-linux-x86_64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/skeinfly-obs
mkdir -p "$root/bin/64bit"
cp -r "$folder/data" "$root/"
for f in skeinfly-obs.so Skeinfly_FFGL21.so; do
  strip --strip-unneeded -o "$root/bin/64bit/$f" "$folder/bin/64bit/$f"
done
{
  echo "# Skeinfly $version for Linux"
  echo
  section
} >"$root/README.md"
cp LICENSE THIRD_PARTY_NOTICES.md "$root/"
cp -r licenses "$root/"
# The licences of the libraries linked in, as their sources have them.
deps=$(sed -n 's/^SKEINFLY_PORTABLE_DEPS:PATH=//p' "$dir/CMakeCache.txt")
[ -d "$deps/share/licenses" ] || die "the static libraries' prefix ($deps) holds no licences"
mkdir -p "$root/licenses/linked"
cp -r "$deps"/share/licenses/{zlib,libpng,libjpeg-turbo,freetype,opencv,libepoxy} "$root/licenses/linked/"

# The same bytes from the same commit: fixed order, owners and times.
mtime=$(git log -1 --format=%ct 2>/dev/null || echo 0)
mkdir -p out
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$mtime" -C "$stage" -cf - skeinfly-obs |
  gzip -9n >"out/$name.tar.gz.part"
mv -f "out/$name.tar.gz.part" "out/$name.tar.gz"
echo "out/$name.tar.gz (glibc $glibc, GLIBCXX_$cxx or newer)"
