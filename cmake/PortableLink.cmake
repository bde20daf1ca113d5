# The portable link: a module or plug-in that carries OpenCV's core and
# imgproc, libepoxy, FreeType, libpng, libjpeg and zlib inside itself, from
# the position-independent static archives of scripts/linux-static-deps.sh
# (SKEINFLY_PORTABLE_DEPS, or the environment variable of that name), so that
# it needs no shared library but glibc's, the C++ runtime's and the GL
# driver's.
#
# The project's own static libraries are compiled once against the system's
# headers. The prefix is built from the very Debian source packages of the
# same release that those headers come from, so the objects fit either link;
# only the link differs, and nothing is compiled twice.
#
# skeinfly_portable_link(target ARCHIVES project_library...)
#   links target against the listed static libraries of the project (by
#   their files, without their system link interfaces) and the prefix's
#   archives, in one group, with every symbol of every archive hidden.
#
# Sanitizer builds keep the system link: their modules take their runtime
# from the host executable anyway.

if(NOT SKEINFLY_PORTABLE_DEPS AND DEFINED ENV{SKEINFLY_PORTABLE_DEPS})
  set(SKEINFLY_PORTABLE_DEPS "$ENV{SKEINFLY_PORTABLE_DEPS}")
endif()
set(SKEINFLY_PORTABLE_DEPS "${SKEINFLY_PORTABLE_DEPS}" CACHE PATH
  "Prefix of the static Linux libraries the portable module carries (from scripts/linux-static-deps.sh)")

set(SKEINFLY_PORTABLE OFF)
if(SKEINFLY_PORTABLE_DEPS AND NOT WIN32 AND NOT SKEINFLY_SANITIZE)
  set(SKEINFLY_PORTABLE ON)
  # Outer libraries first: a single pass of the group then finds most symbols.
  set(SKEINFLY_PORTABLE_ARCHIVES)
  foreach(lib opencv_imgproc opencv_core epoxy freetype png16 jpeg z)
    set(archive ${SKEINFLY_PORTABLE_DEPS}/lib/lib${lib}.a)
    if(NOT EXISTS ${archive})
      message(FATAL_ERROR "${archive} is missing: SKEINFLY_PORTABLE_DEPS must name a prefix made by "
        "scripts/linux-static-deps.sh")
    endif()
    list(APPEND SKEINFLY_PORTABLE_ARCHIVES ${archive})
  endforeach()
  message(STATUS "Portable module: static libraries from ${SKEINFLY_PORTABLE_DEPS}")
endif()

function(skeinfly_portable_link target)
  cmake_parse_arguments(P "" "" "ARCHIVES" ${ARGN})
  set(files)
  foreach(lib ${P_ARCHIVES})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  add_dependencies(${target} ${P_ARCHIVES})
  # --as-needed drops what glibc 2.34 and later keep in libc itself (libdl,
  # libpthread, librt are empty there).
  target_link_libraries(${target} PRIVATE
    -Wl,--start-group ${files} ${SKEINFLY_PORTABLE_ARCHIVES} -Wl,--end-group
    -Wl,--as-needed ${CMAKE_DL_LIBS} pthread m)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files} ${SKEINFLY_PORTABLE_ARCHIVES})
endfunction()
