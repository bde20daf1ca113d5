# skeinfly_header_only(TARGET PACKAGE IMPORTED HEADER): an interface target
# for a header-only library (nlohmann-json, CLI11). A native build takes the
# Debian package's own CMake config (IMPORTED). A cross build cannot see it
# (only the mingw sysroot and our prefix are searched), so it copies the
# headers alone out of /usr/include into the build folder, which keeps the
# rest of the Linux headers out of the include path.
function(skeinfly_header_only target package imported header)
  add_library(${target} INTERFACE)
  find_package(${package} CONFIG QUIET)
  if(${package}_FOUND AND TARGET ${imported})
    target_link_libraries(${target} INTERFACE ${imported})
    return()
  endif()
  find_path(SKEINFLY_${target}_INCLUDE ${header} NO_CMAKE_FIND_ROOT_PATH PATHS /usr/include REQUIRED)
  string(REGEX REPLACE "/.*" "" folder ${header})
  file(COPY ${SKEINFLY_${target}_INCLUDE}/${folder} DESTINATION ${CMAKE_BINARY_DIR}/header-only/${target})
  target_include_directories(${target} SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/header-only/${target})
endfunction()
