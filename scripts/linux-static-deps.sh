#!/usr/bin/env bash
# shellcheck disable=SC2317  # the build steps are called by name, from step()
# Builds the libraries that the portable Linux module (Skeinfly_FFGL21.so)
# carries inside itself, as position-independent static archives, from the
# Debian source packages of the machine's release, into a cache outside the
# clone:
#
#   ${SKEINFLY_CACHE:-~/.cache/skeinfly}/linux-static-<key>
#
# OpenCV's core and imgproc, libepoxy (the GL loader), and what JUCE's
# juce_graphics compiles in on Linux: FreeType, libpng, libjpeg and zlib.
# Debian's own .a files are built without -fPIC, so they cannot go into a
# shared object. <key> hashes the recipe below (comments left out), the
# compiler and build tools, and the Debian versions of the sources, so a
# change of any of them builds a new prefix beside the old one. With a warm
# cache the script only checks and prints.
#
# The last line on stdout is the prefix; everything else goes to stderr:
#
#   cmake ... -DSKEINFLY_PORTABLE_DEPS=$(scripts/linux-static-deps.sh | tail -n1)
#
# Environment: SKEINFLY_CACHE (cache root), SKEINFLY_JOBS (default 2).
set -euo pipefail

CACHE=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}
JOBS=${SKEINFLY_JOBS:-2}

# >>> recipe ---------------------------------------------------------------
# Everything from here to "<<< recipe" except comments goes into the cache
# key: edit a flag or a build step and the next run builds a fresh prefix.

APT_PACKAGES=(build-essential cmake ninja-build meson pkg-config dpkg-dev libx11-dev)

# Installed packages whose version shapes the archives.
KEY_PACKAGES=(gcc g++ libc6-dev binutils cmake meson libx11-dev)

# Built in this order: zlib first, which libpng and FreeType link.
SOURCE_PACKAGES=(zlib libpng1.6 libjpeg-turbo freetype opencv libepoxy)

# Same optimisation level as the project's Release build. Every archive is
# position-independent and keeps its symbols hidden: the module exports
# plugMain alone, and a library's own symbols must not bind to a copy of the
# same library that the host has loaded.
OPT="-O2"
CFLAGS_ALL="$OPT -DNDEBUG -fPIC -fvisibility=hidden"
CXXFLAGS_ALL="$OPT -DNDEBUG -fPIC -fvisibility=hidden -fvisibility-inlines-hidden"

# CMAKE_INSTALL_LIBDIR has its type given: libjpeg-turbo turns an untyped
# relative one into <current directory>/lib.
cmake_common() {
  CMAKE_COMMON=(
    -G Ninja
    -DCMAKE_INSTALL_PREFIX="$STAGE"
    -DCMAKE_PREFIX_PATH="$STAGE"
    -DCMAKE_INSTALL_LIBDIR:STRING=lib
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS_RELEASE=$CFLAGS_ALL"
    "-DCMAKE_CXX_FLAGS_RELEASE=$CXXFLAGS_ALL"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DBUILD_SHARED_LIBS=OFF
  )
}

# OpenCV: core and imgproc, the two the effect uses, with nothing optional
# (the image-format switches too: OpenCV looks for those libraries even when
# imgcodecs is not built, and Debian's +dfsg source has no 3rdparty/ copies).
# No thread pool (WITH_PTHREADS_PF=OFF): the plug-in starts no thread, and
# cv::parallel_for_ then runs on the host's thread. The CPU baseline is
# Debian's for amd64 (SSE2 alone, so the module runs on every x86-64), and
# the dispatched SSE4/AVX2/AVX-512 variants stay as Debian builds them: the
# same code paths as the shared library the rest of the build uses.
# shellcheck disable=SC2054 # the comma is OpenCV's list separator
OPENCV_FLAGS=(
  -DBUILD_LIST=core,imgproc
  -DBUILD_ZLIB=OFF -DBUILD_JPEG=OFF -DBUILD_PNG=OFF -DBUILD_TIFF=OFF
  -DBUILD_WEBP=OFF -DBUILD_OPENJPEG=OFF -DBUILD_JASPER=OFF -DBUILD_OPENEXR=OFF
  -DBUILD_PROTOBUF=OFF -DBUILD_ITT=OFF -DBUILD_IPP_IW=OFF -DBUILD_TBB=OFF
  -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_world=OFF
  -DBUILD_opencv_python2=OFF -DBUILD_opencv_python3=OFF
  -DBUILD_opencv_java_bindings_generator=OFF
  -DBUILD_opencv_python_bindings_generator=OFF
  -DBUILD_opencv_js_bindings_generator=OFF
  -DBUILD_opencv_objc_bindings_generator=OFF
  -DWITH_IPP=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_PTHREADS_PF=OFF
  -DWITH_OPENCL=OFF -DWITH_OPENCLAMDFFT=OFF -DWITH_OPENCLAMDBLAS=OFF
  -DWITH_OPENCL_SVM=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF
  -DWITH_CUDA=OFF -DWITH_OPENVX=OFF -DWITH_HALIDE=OFF -DWITH_VULKAN=OFF
  -DWITH_OPENGL=OFF -DWITH_PROTOBUF=OFF -DWITH_ITT=OFF -DWITH_EIGEN=OFF
  -DWITH_LAPACK=OFF -DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_ONNX=OFF
  -DWITH_TIMVX=OFF -DWITH_CAROTENE=OFF -DWITH_CPUFEATURES=OFF -DWITH_VTK=OFF
  -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF
  -DWITH_V4L=OFF -DWITH_1394=OFF -DWITH_GPHOTO2=OFF -DWITH_OPENNI=OFF
  -DWITH_OPENNI2=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_CLP=OFF
  -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF
  -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_SPNG=OFF
  -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF
  -DWITH_IMGCODEC_PFM=OFF
  -DCPU_BASELINE=SSE2 -DCPU_BASELINE_DISABLE=SSE3
  -DOPENCV_GENERATE_PKGCONFIG=OFF -DOPENCV_ENABLE_NONFREE=OFF
  -DINSTALL_C_EXAMPLES=OFF -DINSTALL_PYTHON_EXAMPLES=OFF -DINSTALL_TESTS=OFF
)

# libpng and libjpeg-turbo: the static library alone. libjpeg-turbo keeps
# Debian's libjpeg 6b API; its SIMD code would need nasm and only speeds up
# JPEG coding, which the plug-in never does.
LIBPNG_FLAGS=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF
  -DPNG_TESTS=OFF -Dld-version-script=OFF)
LIBJPEG_FLAGS=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)

# FreeType for JUCE's font code: zlib from the prefix, none of the other
# optional libraries (each would be one more to carry).
FREETYPE_FLAGS=(-DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON)

# libepoxy with EGL and GLX: it opens the driver's libraries itself at run
# time, whichever kind of context the host has made current.
EPOXY_FLAGS=(--buildtype=release -Ddefault_library=static -Ddocs=false
  -Dtests=false -Dglx=yes -Degl=yes -Dx11=true -Db_staticpic=true
  -Dpkgconfig.relocatable=true)

# Each library's licence and Debian's copyright file go with the archives:
# the files that carry the library ship them (scripts/package-portable.sh).
keep_licence() {
  local name=$1 src=$2 f
  shift 2
  mkdir -p "$STAGE/share/licenses/$name"
  for f in "$@" debian/copyright; do
    if [ -f "$src/$f" ]; then cp "$src/$f" "$STAGE/share/licenses/$name/$(basename "$f")"; fi
  done
}

build_zlib() {
  local src
  src=$(fetch_source zlib)
  # zlib's own configure: its CMake file wants the Windows resource file even
  # here, and Debian's source drops win32/.
  (cd "$src" && run zlib env CFLAGS="$CFLAGS_ALL" ./configure --static --prefix="$STAGE" &&
    run zlib make -j "$JOBS" libz.a && run zlib make install)
  keep_licence zlib "$src" README
}

build_libpng() {
  local src b=$WORK/build/libpng
  src=$(fetch_source libpng1.6)
  run libpng cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${LIBPNG_FLAGS[@]}" \
    -DZLIB_LIBRARY="$STAGE/lib/libz.a" -DZLIB_INCLUDE_DIR="$STAGE/include"
  run libpng cmake --build "$b" -j "$JOBS"
  run libpng cmake --install "$b"
  keep_licence libpng "$src" LICENSE
}

build_libjpeg() {
  local src b=$WORK/build/libjpeg
  src=$(fetch_source libjpeg-turbo)
  run libjpeg cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${LIBJPEG_FLAGS[@]}"
  run libjpeg cmake --build "$b" -j "$JOBS"
  run libjpeg cmake --install "$b"
  # Debian's libjpeg62-turbo-dev ships this internal header too, and JUCE's
  # JPEG loader includes it.
  install -m644 "$src/jpegint.h" "$STAGE/include/"
  keep_licence libjpeg-turbo "$src" LICENSE.md README.ijg
}

build_freetype() {
  local src b=$WORK/build/freetype
  src=$(fetch_source freetype)
  run freetype cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${FREETYPE_FLAGS[@]}" \
    -DZLIB_LIBRARY="$STAGE/lib/libz.a" -DZLIB_INCLUDE_DIR="$STAGE/include"
  run freetype cmake --build "$b" -j "$JOBS"
  run freetype cmake --install "$b"
  keep_licence freetype "$src" LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT
}

build_opencv() {
  local src b=$WORK/build/opencv
  src=$(fetch_source opencv)
  run opencv cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${OPENCV_FLAGS[@]}"
  run opencv cmake --build "$b" -j "$JOBS"
  run opencv cmake --install "$b"
  keep_licence opencv "$src" LICENSE
}

build_epoxy() {
  local src b=$WORK/build/epoxy
  src=$(fetch_source libepoxy)
  run epoxy env CFLAGS="$CFLAGS_ALL" meson setup --prefix "$STAGE" --libdir lib \
    "${EPOXY_FLAGS[@]}" "$b" "$src"
  run epoxy ninja -C "$b" -j "$JOBS"
  run epoxy meson install -C "$b"
  keep_licence libepoxy "$src" COPYING
}

STEPS=(zlib libpng libjpeg freetype opencv epoxy)
step() { "build_$1"; }
# <<< recipe ---------------------------------------------------------------

log() { printf '[linux-static-deps] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# Runs a build command with its output in a log file; on failure the end of
# the log is shown, since the whole of an OpenCV build is too long to read.
run() {
  local name=$1; shift
  mkdir -p "$WORK/logs"
  if ! "$@" >>"$WORK/logs/$name.log" 2>&1; then
    tail -n 40 "$WORK/logs/$name.log" >&2
    die "$name: '$*' failed (log: $WORK/logs/$name.log)"
  fi
}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

ensure_packages() {
  local missing
  missing=$(
    { dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true; } |
      awk -v want="${APT_PACKAGES[*]}" '$1 == "installed" { ok[$2] = 1 }
        END { n = split(want, w, " "); for (i = 1; i <= n; i++) if (!ok[w[i]]) print w[i] }'
  )
  [ -z "$missing" ] && return 0
  log "installing" "$missing"
  apt_get update -q >&2
  # shellcheck disable=SC2086
  apt_get install -y -q --no-install-recommends $missing >&2
}

# apt-get source needs deb-src entries: the same file scripts/windows-deps.sh
# writes, made from the machine's deb entries for the main Debian archive
# (the security archive's mirror here lists sources but serves none).
ensure_deb_src() {
  local out=/etc/apt/sources.list.d/skeinfly-deb-src.sources want
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    want=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb/ && !/(^|\n)URIs:[^\n]*security/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      /etc/apt/sources.list.d/debian.sources)
  else
    out=/etc/apt/sources.list.d/skeinfly-deb-src.list
    want=$(sed -n -e '/security/d' -e 's/^deb \(.*debian.*\)$/deb-src \1/p' \
      /etc/apt/sources.list 2>/dev/null || true)
  fi
  [ -n "$want" ] || die "no Debian apt source found to add deb-src entries for"
  if [ -f "$out" ] && [ "$(cat "$out")" = "$want" ] &&
    apt-cache showsrc --only-source zlib 2>/dev/null | grep -q '^Version:'; then
    return 0
  fi
  log "writing $out"
  printf '%s\n' "$want" | as_root tee "$out" >/dev/null
  apt_get update -q >&2
}

# The newest version of each source package in the apt lists, which is what
# apt-get source would fetch; asking for it by version keeps the key and the
# build in step.
declare -A VERSION
resolve_versions() {
  local p v best
  for p in "${SOURCE_PACKAGES[@]}"; do
    best=""
    for v in $(apt-cache showsrc --only-source "$p" 2>/dev/null | sed -n 's/^Version: //p'); do
      if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    [ -n "$best" ] || die "apt-cache knows no source package $p"
    VERSION[$p]=$best
  done
}

cache_key() {
  local p
  {
    sed -n '/^# >>> recipe/,/^# <<< recipe/{/^[[:space:]]*#/d;p}' "${BASH_SOURCE[0]}"
    for p in "${SOURCE_PACKAGES[@]}"; do echo "source $p ${VERSION[$p]}"; done
    dpkg-query -W -f='binary ${Package} ${Version}\n' "${KEY_PACKAGES[@]}"
  } | sha256sum | cut -c1-12
}

# Fetches and unpacks a Debian source package; prints its directory. Where
# the archive mirror lacks Debian's packaging part, the upstream tarball,
# checked against the .dsc, is the same code minus Debian's patches.
fetch_source() {
  local name=$1 version=${VERSION[$1]} dir=$WORK/src
  local upstream=${version#*:} dsc
  mkdir -p "$dir"
  log "$name $version: fetching the source"
  (cd "$dir" && apt-get source --download-only -q "$name=$version") \
    >>"$WORK/logs/fetch.log" 2>&1 || true
  dsc=$dir/${name}_${upstream}.dsc
  [ -f "$dsc" ] || die "apt-get source $name=$version fetched no .dsc"
  if dpkg-source -x "$dsc" "$dir/$name" >>"$WORK/logs/fetch.log" 2>&1; then
    echo "$dir/$name"
    return
  fi
  local file sum orig=""
  while read -r sum _ file; do
    case $file in
      *.debian.tar.*) [ -f "$dir/$file" ] && die "dpkg-source -x $dsc failed" ;;
      *.orig.tar.*)
        [ -f "$dir/$file" ] || die "$file was not fetched"
        echo "$sum  $dir/$file" | sha256sum -c --quiet - || die "$file: bad checksum"
        orig=$dir/$file ;;
    esac
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  [ -n "$orig" ] || die "dpkg-source -x $dsc failed"
  log "$name: Debian's packaging part is unavailable, using the checked upstream tarball"
  rm -rf "${dir:?}/$name" && mkdir -p "$dir/$name"
  tar -xf "$orig" -C "$dir/$name" --strip-components=1
  echo "$name $version: upstream tarball only, no Debian patches" >>"$WORK/notes"
  echo "$dir/$name"
}

# What the project links; a build that installed somewhere else must not
# become a cache entry.
EXPECTED=(
  lib/libz.a lib/libpng16.a lib/libjpeg.a lib/libfreetype.a lib/libepoxy.a
  lib/libopencv_core.a lib/libopencv_imgproc.a
  lib/cmake/opencv4/OpenCVConfig.cmake lib/pkgconfig/epoxy.pc
  share/licenses/zlib/README share/licenses/libpng/LICENSE
  share/licenses/libjpeg-turbo/LICENSE.md share/licenses/freetype/LICENSE.TXT
  share/licenses/opencv/LICENSE share/licenses/libepoxy/COPYING
  include/zlib.h include/png.h include/jpeglib.h include/jpegint.h
  include/freetype2/ft2build.h include/epoxy/gl.h include/epoxy/egl.h
  include/opencv4/opencv2/imgproc.hpp
)

# Every object in the archives must be position-independent: an absolute
# 32-bit relocation is what a non-PIC object leaves, and the module's link
# would fail on it.
check_pic() {
  local a
  for a in "$STAGE"/lib/*.a "$STAGE"/lib/opencv4/3rdparty/*.a; do
    [ -e "$a" ] || continue
    if readelf -r "$a" 2>/dev/null | grep -qE 'R_X86_64_(32|32S) '; then
      die "$(basename "$a") holds code that is not position-independent"
    fi
  done
}

# The prefix is built under a temporary name and renamed when complete; the
# CMake and pkg-config files written meanwhile name the temporary path, so
# that is rewritten first.
finish_prefix() {
  local f
  for f in "${EXPECTED[@]}"; do
    [ -e "$STAGE/$f" ] || die "$f is missing from the prefix"
  done
  check_pic
  grep -rlIF --null "$STAGE" "$STAGE" | while IFS= read -r -d '' f; do
    sed -i "s#$STAGE#$PREFIX#g" "$f"
  done
  rm -rf "${STAGE:?}"/{bin,etc,share/man,share/doc,share/opencv4}
  if grep -rqIF "$STAGE" "$STAGE"; then die "the temporary path is left in a file"; fi
  mv -T "$STAGE" "$PREFIX"
}

main() {
  ensure_packages
  ensure_deb_src
  resolve_versions
  local key
  key=$(cache_key)
  PREFIX=$CACHE/linux-static-$key
  if [ -f "$PREFIX/share/skeinfly/complete" ]; then
    echo "$PREFIX"
    return
  fi

  mkdir -p "$CACHE"
  # One build at a time per cache; a second caller waits and then finds it.
  exec 9>"$CACHE/.linux-static-deps.lock"
  flock 9
  if [ ! -f "$PREFIX/share/skeinfly/complete" ]; then
    rm -rf "$CACHE"/.lstage-* "$CACHE"/.lwork-*
    STAGE=$(mktemp -d "$CACHE/.lstage-$key.XXXXXX")
    WORK=$(mktemp -d "$CACHE/.lwork-$key.XXXXXX")
    trap 'rm -rf "$STAGE"' EXIT
    mkdir -p "$WORK/logs" "$STAGE/share/skeinfly"
    touch "$WORK/notes"
    cd "$WORK"
    cmake_common
    log "building $PREFIX"
    local s t0 total=$SECONDS times=""
    for s in "${STEPS[@]}"; do
      t0=$SECONDS
      log "$s..."
      step "$s"
      times+="$s $((SECONDS - t0))s"$'\n'
      log "$s done in $((SECONDS - t0))s"
    done
    {
      echo "key $key"
      for s in "${SOURCE_PACKAGES[@]}"; do echo "source $s ${VERSION[$s]}"; done
      dpkg-query -W -f='binary ${Package} ${Version}\n' "${KEY_PACKAGES[@]}"
      cat "$WORK/notes"
      printf '%s' "$times"
      echo "total $((SECONDS - total))s"
    } >"$STAGE/share/skeinfly/manifest.txt"
    touch "$STAGE/share/skeinfly/complete"
    finish_prefix
    rm -rf "$WORK"
    log "done in $((SECONDS - total))s: $(du -sh "$PREFIX" | cut -f1)"
  fi
  echo "$PREFIX"
}

main "$@"; exit $?  # one line: bash reads a script as it runs it, so an edit mid-run cannot bite
