# cmake -DMODULE=<module> -DOUT=<file> -P ListGLImports.cmake
# Lists every GL entry point the module reaches through libepoxy's dispatch
# (its undefined epoxy_gl* symbols) as COUNTED(glName) lines, so that the
# call-count benchmark wraps each one the module can call, and no other.
execute_process(COMMAND nm -D --undefined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REGEX MATCHALL "epoxy_gl[A-Z][A-Za-z0-9_]*" names "${symbols}")
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "")
foreach(name ${names})
  string(REPLACE "epoxy_" "" gl ${name})
  string(APPEND text "COUNTED(${gl})\n")
endforeach()
file(WRITE ${OUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
