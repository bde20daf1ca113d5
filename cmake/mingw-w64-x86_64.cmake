# Cross toolchain for the Windows x86_64 build with Debian's mingw-w64.
#
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DSKEINFLY_WIN_DEPS=$(scripts/windows-deps.sh | tail -n1) ...
#
# SKEINFLY_WIN_DEPS is the prefix that scripts/windows-deps.sh leaves in its
# cache (OpenCV, libepoxy, GoogleTest, zlib, libpng, libjpeg built as static
# Windows libraries). It may also come from the environment variable of the
# same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKEINFLY_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix thread model: std::thread and std::mutex need it with GCC 12, and
# winpthread is linked in statically below so no extra DLL ships.
set(CMAKE_C_COMPILER ${SKEINFLY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKEINFLY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SKEINFLY_MINGW_TRIPLE}-windres)

if(NOT SKEINFLY_WIN_DEPS AND DEFINED ENV{SKEINFLY_WIN_DEPS})
  set(SKEINFLY_WIN_DEPS "$ENV{SKEINFLY_WIN_DEPS}")
endif()
set(SKEINFLY_WIN_DEPS "${SKEINFLY_WIN_DEPS}" CACHE PATH
  "Prefix of the static Windows dependencies (from scripts/windows-deps.sh)")
# try_compile() runs this file again in a fresh project; hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKEINFLY_WIN_DEPS)
if(SKEINFLY_WIN_DEPS)
  set(ENV{SKEINFLY_WIN_DEPS} "${SKEINFLY_WIN_DEPS}")
endif()

# Only the mingw sysroot and our own prefix are searched for headers, libraries
# and packages, so nothing from the Linux side of the machine leaks in.
set(CMAKE_FIND_ROOT_PATH /usr/${SKEINFLY_MINGW_TRIPLE} ${SKEINFLY_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (libepoxy) reads only the prefix's .pc files.
if(SKEINFLY_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${SKEINFLY_WIN_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# GCC cannot align the stack beyond 16 bytes on 64-bit Windows (GCC bug
# 54412), so AVX code that spills a __m256 with an aligned move can fault.
# OpenCV's AVX2 paths are such code. The assembler turns aligned vector moves
# into unaligned ones, which cost nothing on CPUs with AVX.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Everything the C and C++ runtimes bring (libgcc, libstdc++, winpthread) is
# linked in, so a module or program imports only Windows' own DLLs.
set(_skeinfly_link "-static -static-libgcc -static-libstdc++")
# Debian's JUCE links juce_core to zlib by its bare name (-lz); the linker
# must be able to find ours.
if(SKEINFLY_WIN_DEPS)
  string(APPEND _skeinfly_link " -L${SKEINFLY_WIN_DEPS}/lib")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_skeinfly_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_skeinfly_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_skeinfly_link}")
unset(_skeinfly_link)

# JUCE is compiled from the module sources of Debian's juce-modules-source,
# which serve every target; its CMake package lies outside the find root.
if(NOT JUCE_DIR)
  file(GLOB _skeinfly_juce /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
  if(_skeinfly_juce)
    list(GET _skeinfly_juce 0 _skeinfly_juce)
    get_filename_component(_skeinfly_juce "${_skeinfly_juce}" DIRECTORY)
    set(JUCE_DIR "${_skeinfly_juce}" CACHE PATH "Debian's JUCE CMake package")
  endif()
  unset(_skeinfly_juce)
endif()

# Test programs run under Wine (ctest, gtest_discover_tests).
find_program(SKEINFLY_WINE wine)
if(SKEINFLY_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SKEINFLY_WINE}")
endif()
