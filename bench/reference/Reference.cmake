# The straightforward particle step and the shared scenes, for the
# benchmarks and the performance tests; never part of the module. Included
# from both, made once.
if(NOT TARGET skeinfly_reference)
  add_library(skeinfly_reference STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceParticles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Scenes.cpp)
  target_include_directories(skeinfly_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(skeinfly_reference PUBLIC skeinfly_effect PRIVATE skeinfly_warnings)
endif()
