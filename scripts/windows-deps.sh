#!/usr/bin/env bash
# shellcheck disable=SC2317  # the build steps are called by name, from step()
# Builds the libraries the Windows (x86_64, mingw-w64) build of Skeinfly links,
# as static archives, from the same Debian source packages the Linux build
# uses, into a cache outside the clone:
#
#   ${SKEINFLY_CACHE:-~/.cache/skeinfly}/mingw-<key>
#
# <key> is a hash of the recipe below and of the toolchain file (comments left
# out) and of the Debian versions involved, so any change of a version or a
# flag builds a new prefix next to the old one. With a warm cache the script
# only checks and prints.
#
# The last line on stdout is the prefix; everything else goes to stderr. Use it
# with the toolchain file:
#
#   deps=$(scripts/windows-deps.sh | tail -n1)
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DSKEINFLY_WIN_DEPS="$deps" ...
#
# It also writes ${SKEINFLY_CACHE}/windows-deps.env (SKEINFLY_WIN_DEPS and the
# Wine settings) for scripts that want to source it.
#
# Environment: SKEINFLY_CACHE (cache root), SKEINFLY_JOBS (default 2).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TOOLCHAIN=$(dirname "$here")/cmake/mingw-w64-x86_64.cmake
CACHE=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}
JOBS=${SKEINFLY_JOBS:-2}

# >>> recipe ---------------------------------------------------------------
# Everything from here to "<<< recipe" except comments goes into the cache
# key: edit a flag or a build step and the next run builds a fresh prefix.

# Debian packages needed on the build machine. Wine's GL and X libraries are
# only Recommends of libwine, which --no-install-recommends would skip.
APT_PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  cmake ninja-build meson pkg-config dpkg-dev
  googletest juce-modules-source
  wine wine64 xvfb xauth
  libgl1 libglx-mesa0 libgl1-mesa-dri libxrender1 libxext6 libxfixes3
  libxrandr2 libxi6 libxcursor1 libxxf86vm1 libxcomposite1 libxinerama1
)

# Installed packages whose version shapes the result: the cross compiler and
# its runtime, the build tools, and the sources used as they are.
KEY_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-base mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 cmake meson googletest juce-modules-source
)

# Debian source packages built here, in build order (zlib first: libpng and
# OpenCV's core need it; libpng and libjpeg are what JUCE's image loaders
# include, since Debian's JUCE has its bundled copies removed).
SOURCE_PACKAGES=(zlib libpng1.6 libjpeg-turbo opencv libepoxy)

# Same optimisation level as the Linux build.
OPT="-O2"

# Arguments every CMake build here shares; STAGE is the prefix being built,
# which is also where later builds find the earlier ones. CMAKE_INSTALL_LIBDIR
# is left to each project (all say lib): given on the command line without a
# type, libjpeg-turbo turns it into <current directory>/lib.
cmake_common() {
  CMAKE_COMMON=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"
    -DSKEINFLY_WIN_DEPS="$STAGE"
    -DCMAKE_INSTALL_PREFIX="$STAGE"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS_RELEASE=$OPT -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELEASE=$OPT -DNDEBUG"
    -DBUILD_SHARED_LIBS=OFF
  )
}

# OpenCV: core and imgproc for the plug-in; imgcodecs (PNG and JPEG, from the
# libraries below) and videoio (its own MJPEG AVI reader and writer, no
# backend) for the renderer, which reads and writes pictures as on Linux.
# Nothing else optional: the DLL links core and imgproc alone. Debian's +dfsg source has
# no 3rdparty/ at all, so every BUILD_<lib> stays off and zlib comes from the
# prefix. The CPU dispatch (SSE4/AVX2/AVX-512 variants) is kept as upstream
# has it; the toolchain makes those paths safe with mingw's stack alignment.
# OpenCV has no thread pool on mingw (its pthreads one is Unix-only, the
# Concurrency one MSVC-only), so cv::parallel_for_ runs serially. That suits a
# plug-in DLL: a pool's threads would be joined in DllMain when the host
# unloads us, under the loader lock.
# shellcheck disable=SC2054 # the comma is OpenCV's list separator
OPENCV_FLAGS=(
  -DBUILD_LIST=core,imgproc,imgcodecs,videoio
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
  -DWITH_IPP=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_OPENCL=OFF
  -DWITH_OPENCLAMDFFT=OFF -DWITH_OPENCLAMDBLAS=OFF -DWITH_OPENCL_SVM=OFF
  -DWITH_OPENCL_D3D11_NV=OFF -DWITH_DIRECTX=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF
  -DWITH_CUDA=OFF -DWITH_OPENVX=OFF -DWITH_HALIDE=OFF -DWITH_VULKAN=OFF
  -DWITH_OPENGL=OFF -DWITH_PROTOBUF=OFF -DWITH_ITT=OFF -DWITH_EIGEN=OFF
  -DWITH_LAPACK=OFF -DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_ONNX=OFF
  -DWITH_TIMVX=OFF -DWITH_CAROTENE=OFF -DWITH_CPUFEATURES=OFF
  -DWITH_JPEG=ON -DWITH_PNG=ON -DWITH_TIFF=OFF -DWITH_WEBP=OFF
  -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_SPNG=OFF
  -DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_IMGCODEC_HDR=OFF
  -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF
  -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_MSMF=OFF -DWITH_DSHOW=OFF
  -DWITH_1394=OFF -DWITH_V4L=OFF -DWITH_OBSENSOR=OFF -DWITH_GPHOTO2=OFF
  -DWITH_OPENNI=OFF -DWITH_OPENNI2=OFF -DWITH_GTK=OFF -DWITH_QT=OFF
  -DWITH_WIN32UI=OFF -DWITH_VTK=OFF -DWITH_CLP=OFF
  -DOPENCV_GENERATE_PKGCONFIG=OFF -DOPENCV_ENABLE_NONFREE=OFF
  -DINSTALL_C_EXAMPLES=OFF -DINSTALL_PYTHON_EXAMPLES=OFF -DINSTALL_TESTS=OFF
)

# libpng and libjpeg-turbo: the static library and nothing else. They are
# there because juce_graphics.cpp always compiles JUCE's PNG and JPEG loaders.
# libjpeg-turbo keeps Debian's libjpeg 6b API; its SIMD code would need nasm
# and only speeds up JPEG coding, which the plug-in never does.
LIBPNG_FLAGS=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF
  -DPNG_TESTS=OFF -Dld-version-script=OFF)
LIBJPEG_FLAGS=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)

# libepoxy with its WGL back end only.
EPOXY_FLAGS=(--buildtype=release -Ddefault_library=static -Ddocs=false
  -Dtests=false -Dglx=no -Degl=no -Dx11=false -Dpkgconfig.relocatable=true)

# GoogleTest uses Win32 threads on Windows by itself; linking pthreads in as
# well would only add winpthread to every test.
GTEST_FLAGS=(-DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON)

build_zlib() {
  local src b=$WORK/build/zlib
  src=$(fetch_source zlib)
  # zlib's CMake builds the DLL too; only the static target is wanted, and
  # FindZLIB looks for libz.a.
  run zlib cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}"
  run zlib cmake --build "$b" -j "$JOBS" --target zlibstatic
  install -D -m644 "$b/libzlibstatic.a" "$STAGE/lib/libz.a"
  install -D -m644 -t "$STAGE/include" "$src/zlib.h" "$b/zconf.h"
}

build_libpng() {
  local src b=$WORK/build/libpng
  src=$(fetch_source libpng1.6)
  run libpng cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${LIBPNG_FLAGS[@]}"
  run libpng cmake --build "$b" -j "$JOBS"
  run libpng cmake --install "$b"
}

build_libjpeg() {
  local src b=$WORK/build/libjpeg
  src=$(fetch_source libjpeg-turbo)
  run libjpeg cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${LIBJPEG_FLAGS[@]}"
  run libjpeg cmake --build "$b" -j "$JOBS"
  run libjpeg cmake --install "$b"
  # Debian's libjpeg62-turbo-dev ships this internal header too, and JUCE's
  # JPEG loader includes it (it defines JPEG_INTERNALS).
  install -m644 "$src/jpegint.h" "$STAGE/include/"
  # JUCE includes jpeglib.h inside a namespace, after windows.h, and then
  # names jpeglibNamespace::boolean. The Windows jconfig.h leaves out its
  # typedef once rpcndr.h has declared ::boolean, so that name is missing.
  # C++ allows the same typedef twice, so there it is always made; both are
  # unsigned char, so the library's ABI is unchanged.
  sed -i 's|^#ifndef __RPCNDR_H__ .*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' \
    "$STAGE/include/jconfig.h"
  grep -q 'defined(__cplusplus)' "$STAGE/include/jconfig.h" ||
    die "jconfig.h: the guard of the boolean typedef has changed"
}

build_opencv() {
  local src b=$WORK/build/opencv
  src=$(fetch_source opencv)
  run opencv cmake -S "$src" -B "$b" "${CMAKE_COMMON[@]}" "${OPENCV_FLAGS[@]}"
  run opencv cmake --build "$b" -j "$JOBS"
  run opencv cmake --install "$b"
}

build_epoxy() {
  local src b=$WORK/build/epoxy cross=$WORK/build/meson-cross.ini
  src=$(fetch_source libepoxy)
  mkdir -p "$WORK/build"
  cat >"$cross" <<EOF
[binaries]
c = '$TRIPLE-gcc-posix'
cpp = '$TRIPLE-g++-posix'
ar = '$TRIPLE-ar'
strip = '$TRIPLE-strip'
windres = '$TRIPLE-windres'
pkgconfig = 'false'

[built-in options]
c_args = ['$OPT', '-Wa,-muse-unaligned-vector-move']

[properties]
needs_exe_wrapper = true

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  run epoxy meson setup --cross-file "$cross" --prefix "$STAGE" --libdir lib \
    "${EPOXY_FLAGS[@]}" "$b" "$src"
  run epoxy ninja -C "$b" -j "$JOBS"
  run epoxy meson install -C "$b"
}

build_gtest() {
  local b=$WORK/build/gtest
  run gtest cmake -S /usr/src/googletest -B "$b" "${CMAKE_COMMON[@]}" "${GTEST_FLAGS[@]}"
  run gtest cmake --build "$b" -j "$JOBS"
  run gtest cmake --install "$b"
}

# JUCE is compiled inside the project, from the module sources that Debian's
# juce-modules-source installs (the same ones the Linux build uses). Nothing
# is built here; the prefix only records where they are.
note_juce() {
  local cfg
  cfg=$(dpkg-query -L juce-modules-source | grep '/JUCEConfig\.cmake$' | head -n1)
  if [ ! -d /usr/share/juce/modules/juce_graphics ] || [ -z "$cfg" ]; then
    die "juce-modules-source is not installed as expected"
  fi
  mkdir -p "$STAGE/share/skeinfly"
  {
    echo "JUCE_DIR=$(dirname "$cfg")"
    echo "JUCE_MODULES_DIR=/usr/share/juce/modules"
  } >"$STAGE/share/skeinfly/juce.txt"
}

TRIPLE=x86_64-w64-mingw32
STEPS=(zlib libpng libjpeg opencv epoxy gtest juce)
step() {
  case $1 in
    juce) note_juce ;;
    *) "build_$1" ;;
  esac
}
# <<< recipe ---------------------------------------------------------------

log() { printf '[windows-deps] %s\n' "$*" >&2; }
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

# apt-get source needs deb-src entries. They go into a file of our own, made
# from the machine's deb entries for the main Debian archive (deb822 or
# one-line format). The security archive is left out: its mirror here lists
# sources but serves none of them (404).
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
    sed '/^[[:space:]]*#/d' "$TOOLCHAIN"
    for p in "${SOURCE_PACKAGES[@]}"; do echo "source $p ${VERSION[$p]}"; done
    dpkg-query -W -f='binary ${Package} ${Version}\n' "${KEY_PACKAGES[@]}"
  } | sha256sum | cut -c1-12
}

# Fetches and unpacks a Debian source package; prints its directory.
fetch_source() {
  local name=$1 version=${VERSION[$1]} dir=$WORK/src
  local upstream=${version#*:} dsc
  mkdir -p "$dir"
  log "$name $version: fetching the source"
  # A missing piece is dealt with below, so a failed download is not fatal yet.
  (cd "$dir" && apt-get source --download-only -q "$name=$version") \
    >>"$WORK/logs/fetch.log" 2>&1 || true
  dsc=$dir/${name}_${upstream}.dsc
  [ -f "$dsc" ] || die "apt-get source $name=$version fetched no .dsc"
  if dpkg-source -x "$dsc" "$dir/$name" >>"$WORK/logs/fetch.log" 2>&1; then
    echo "$dir/$name"
    return
  fi
  # The archive mirror here lacks some Debian parts (libepoxy_1.5.10-1's
  # debian.tar.xz answers 404). When only that part is missing, the upstream
  # tarball checked against the .dsc is the same code, minus Debian's patches.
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

# What the toolchain and the project look for; a build that installed
# somewhere else must not become a cache entry.
EXPECTED=(
  lib/libz.a lib/libpng16.a lib/libjpeg.a lib/libepoxy.a
  lib/libopencv_core460.a lib/libopencv_imgproc460.a
  lib/libgtest.a lib/libgtest_main.a
  lib/cmake/opencv4/OpenCVConfig.cmake lib/cmake/GTest/GTestConfig.cmake
  lib/pkgconfig/epoxy.pc include/zlib.h include/png.h include/jpeglib.h
  include/jpegint.h
  include/epoxy/gl.h include/opencv4/opencv2/imgproc.hpp
)

# The prefix is built under a temporary name and renamed when complete; the
# CMake and pkg-config files written meanwhile name the temporary path, so
# that is rewritten first (the .pc files of meson are already relative).
finish_prefix() {
  local f
  for f in "${EXPECTED[@]}"; do
    [ -e "$STAGE/$f" ] || die "$f is missing from the prefix"
  done
  grep -rlIF --null "$STAGE" "$STAGE" | while IFS= read -r -d '' f; do
    sed -i "s#$STAGE#$PREFIX#g" "$f"
  done
  # Programs, manuals and OpenCV's cascade data are of no use to a build.
  [ -f "$STAGE/LICENSE" ] && mv "$STAGE/LICENSE" "$STAGE/share/licenses/opencv4/"
  rm -rf "${STAGE:?}"/{bin,etc,share/man,share/doc,share/opencv4,setup_vars_opencv4.cmd}
  # OpenCV's getBuildInformation() text inside the archives keeps the old
  # path; that is harmless. Text files must not.
  if grep -rqIF "$STAGE" "$STAGE"; then die "the temporary path is left in a file"; fi
  mv -T "$STAGE" "$PREFIX"
}

wine_env() {
  echo "WINEPREFIX=$CACHE/wineprefix"
  echo "WINEARCH=win64"
  echo "WINEDEBUG=-all"
  # No debugger on a crash (it would wait forever for input), and no prompts
  # for Wine's .NET and HTML engines, which nothing here uses.
  echo "WINEDLLOVERRIDES=winedbg.exe=d;mscoree=d;mshtml=d"
}

# A Wine prefix is made on first use and that takes a while; doing it once
# here keeps it out of the first test run (and away from two tests racing to
# create it). It lives beside the prefixes, not inside one.
prepare_wine() {
  [ -f "$CACHE/wineprefix/system.reg" ] && return 0
  log "creating the Wine prefix $CACHE/wineprefix"
  local t0=$SECONDS
  (
    set -a
    eval "$(wine_env | sed "s/=\(.*\)/='\1'/")"
    # shellcheck source=scripts/xvfb.sh
    source "$here/xvfb.sh"
    start_xvfb
    wineboot --init && wineserver --wait
  ) >"$CACHE/wineprefix.log" 2>&1 || die "wineboot failed (log: $CACHE/wineprefix.log)"
  log "Wine prefix ready in $((SECONDS - t0))s"
}

write_env() {
  local tmp
  tmp=$(mktemp "$CACHE/.env.XXXXXX")
  { echo "SKEINFLY_WIN_DEPS=$PREFIX"; wine_env; } | sed "s/=\(.*\)/='\1'/" >"$tmp"
  mv -f "$tmp" "$CACHE/windows-deps.env"
}

main() {
  ensure_packages
  ensure_deb_src
  resolve_versions
  local key
  key=$(cache_key)
  PREFIX=$CACHE/mingw-$key
  if [ -f "$PREFIX/share/skeinfly/complete" ] && [ -f "$CACHE/wineprefix/system.reg" ]; then
    write_env
    echo "$PREFIX"
    return
  fi

  mkdir -p "$CACHE"
  # One build at a time per cache; a second caller waits and then finds it.
  exec 9>"$CACHE/.windows-deps.lock"
  flock 9
  if [ ! -f "$PREFIX/share/skeinfly/complete" ]; then
    # What a killed run left behind is never used; clear it.
    rm -rf "$CACHE"/.stage-* "$CACHE"/.work-*
    STAGE=$(mktemp -d "$CACHE/.stage-$key.XXXXXX")
    WORK=$(mktemp -d "$CACHE/.work-$key.XXXXXX")
    # The work tree stays after a failure for its logs; the next run clears it.
    trap 'rm -rf "$STAGE"' EXIT
    mkdir -p "$WORK/logs"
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
  prepare_wine
  write_env
  echo "$PREFIX"
}

main "$@"; exit $?  # one line: bash reads a script as it runs it, so an edit mid-run cannot bite
