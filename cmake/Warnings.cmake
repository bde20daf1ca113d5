# Warnings are errors on our own code; third-party sources (JUCE) compile
# with their own flags in their own target.
add_library(skeinfly_warnings INTERFACE)
target_compile_options(skeinfly_warnings INTERFACE -Wall -Wextra -Werror)
