# JUCE's modules are compiled once into a static library with hidden symbols,
# so that nothing of JUCE leaks out of the plug-in's export table and the
# tests link the same code the module carries.
add_library(skeinfly_juce STATIC)
# Debian's JUCE uses the system's image libraries instead of its own copies.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(skeinfly_juce
  PRIVATE juce::juce_core juce::juce_graphics
  PUBLIC juce::juce_recommended_config_flags PNG::PNG JPEG::JPEG)
target_compile_definitions(skeinfly_juce
  PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=0
  INTERFACE
    $<TARGET_PROPERTY:skeinfly_juce,COMPILE_DEFINITIONS>)
target_include_directories(skeinfly_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:skeinfly_juce,INCLUDE_DIRECTORIES>)
set_target_properties(skeinfly_juce PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
