# Warnings as errors for our own sources only; JUCE's own code is not held to them. Sanitizer builds with
# another compiler switch the errors off and only report.
option(TOLVANE_WARNINGS_AS_ERRORS "Treat warnings in our own sources as errors" ON)
set(TOLVANE_OWN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(TOLVANE_WARNINGS_AS_ERRORS)
  list(APPEND TOLVANE_OWN_WARNINGS -Werror)
endif()

add_library(tolvane_warnings INTERFACE)
target_compile_options(tolvane_warnings INTERFACE ${TOLVANE_OWN_WARNINGS})
