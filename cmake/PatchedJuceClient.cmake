# Debian's JUCE 7.0.5 has faults in its plug-in wrappers that the plug-in's own code cannot reach. The wrapper
# of such a format is compiled from a copy of JUCE's sources for that format in the build tree, with one file
# patched by one or more patches, applied in order: the format's top-level source, its folder and a link to JUCE's shared utility folder, so that every
# relative include still resolves. Everything else still comes from Debian's JUCE.
function(tolvane_use_patched_juce_client format patched_file)
  set(patch_files ${ARGN})
  set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
  set(top_level "juce_audio_plugin_client_${format}.cpp")
  set(copy_dir "${CMAKE_BINARY_DIR}/patched_juce_client/${format}/juce_audio_plugin_client")
  set(work_dir "${CMAKE_BINARY_DIR}/patched_juce_client/${format}/work")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${client}/${patched_file}" ${patch_files})

  # Copied only when they changed, so that a new configure does not rebuild the wrapper.
  file(GLOB folder_files RELATIVE "${client}" "${client}/${format}/*")
  list(REMOVE_ITEM folder_files "${patched_file}")
  foreach(file ${top_level} ${folder_files})
    configure_file("${client}/${file}" "${copy_dir}/${file}" COPYONLY)
  endforeach()
  file(CREATE_LINK "${client}/utility" "${copy_dir}/utility" SYMBOLIC)

  find_program(TOLVANE_PATCH patch REQUIRED)
  # JUCE ships its sources with CRLF line ends; the patches are kept with LF ends.
  get_filename_component(name "${patched_file}" NAME)
  file(READ "${client}/${patched_file}" source)
  string(REPLACE "\r\n" "\n" source "${source}")
  file(WRITE "${work_dir}/${name}" "${source}")
  foreach(patch_file IN LISTS patch_files)
    execute_process(COMMAND "${TOLVANE_PATCH}" --batch --forward --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
                    WORKING_DIRECTORY "${work_dir}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch_file} no longer applies to ${client}/${patched_file}:\n${output}")
    endif()
  endforeach()
  configure_file("${work_dir}/${name}" "${copy_dir}/${patched_file}" COPYONLY)

  set(wrapper juce_audio_plugin_client_${format})
  get_target_property(wrapper_sources ${wrapper} INTERFACE_SOURCES)
  list(FILTER wrapper_sources EXCLUDE REGEX "/juce_audio_plugin_client_${format}\\.cpp$")
  set_target_properties(${wrapper} PROPERTIES INTERFACE_SOURCES "${wrapper_sources};${copy_dir}/${top_level}")
endfunction()
