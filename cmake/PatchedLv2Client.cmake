# Debian's JUCE 7.0.5 LV2 client takes the musical position only from time:beat, which Ardour and jalv do not
# send, and forgets it at the start of every cycle; its cleanup frees the processor on the host's thread while
# a timer callback may be running on the message thread; it tells the host a parameter's value only when it
# changes. The LV2 wrapper compiles a patched copy of that one source: lv2/juce_LV2_Client.patch, whose play
# head keeps the host's position in lv2/Lv2TransportClock.h and whose instance destroys the processor while it
# holds the message thread, then lv2/juce_LV2_Client_parameter_values.patch, which tells the host every value.
# Everything else still comes from Debian's JUCE.
function(tolvane_use_patched_lv2_client lv2_target)
  set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
  set(patch_files "${PROJECT_SOURCE_DIR}/lv2/juce_LV2_Client.patch"
                  "${PROJECT_SOURCE_DIR}/lv2/juce_LV2_Client_parameter_values.patch")
  set(patched_dir "${CMAKE_BINARY_DIR}/patched_juce_lv2_client")
  set(patched "${patched_dir}/juce_LV2_Client.cpp")
  set(work_dir "${patched_dir}/work")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" ${patch_files})

  find_program(TOLVANE_PATCH patch REQUIRED)
  # JUCE ships the file with CRLF line ends; the patch is kept with LF ends.
  file(READ "${original}" source)
  string(REPLACE "\r\n" "\n" source "${source}")
  file(WRITE "${work_dir}/juce_LV2_Client.cpp" "${source}")
  foreach(patch_file IN LISTS patch_files)
    execute_process(COMMAND "${TOLVANE_PATCH}" --batch --forward --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
                    WORKING_DIRECTORY "${work_dir}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch_file} no longer applies to ${original}:\n${output}")
    endif()
  endforeach()
  # Copied only when it changed, so that a new configure does not rebuild the wrapper.
  configure_file("${work_dir}/juce_LV2_Client.cpp" "${patched}" COPYONLY)

  get_target_property(client_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
  list(FILTER client_sources EXCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
  set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${client_sources};${patched}")
  target_include_directories(${lv2_target} PRIVATE "${PROJECT_SOURCE_DIR}/lv2")
endfunction()
