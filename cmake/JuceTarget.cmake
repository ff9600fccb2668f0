find_package(PkgConfig REQUIRED)
# Debian's JUCE turns its bundled codec and image libraries off, so the system ones are linked instead.
pkg_check_modules(TOLVANE_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
                  flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

# Settings shared by every target that compiles JUCE's modules: the plug-in's shared code and the host test.
function(tolvane_configure_juce_target target)
  target_compile_definitions(${target} PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # VST3 hands a plug-in controllers, pitch bend and channel pressure only as parameter changes; the
    # wrapper's controller parameters (not automatable) turn them back into MIDI, so they pass through.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
  # JUCE's headers are held to JUCE's own standard, not ours.
  target_include_directories(${target} SYSTEM PUBLIC ${JUCE_MODULES_DIR})
  target_link_libraries(${target} PRIVATE PkgConfig::TOLVANE_SYSTEM_CODECS juce::juce_recommended_config_flags)
endfunction()

# Applies our warnings to our own source files inside a JUCE target.
function(tolvane_strict_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${TOLVANE_OWN_WARNINGS}")
endfunction()

# A program of ours that runs the processor and editor without the plug-in client: the tests, the
# benchmarks and the fuzzer. It links the plug-in's shared code, so JUCE is compiled only once.
function(tolvane_add_processor_program target)
  add_executable(${target} ${ARGN})
  tolvane_strict_sources(${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE Tolvane)
endfunction()
