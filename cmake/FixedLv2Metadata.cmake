find_package(Python3 REQUIRED COMPONENTS Interpreter)

# JUCE 7.0.5 writes the choices' scale points normalised and the bounds as integer literals; our step corrects
# dsp.ttl right after JUCE has written it, and again in the copy that JUCE installs after the build.
function(tolvane_fix_lv2_metadata shared_code_target lv2_target)
  set(fixer "${PROJECT_SOURCE_DIR}/lv2/fix_lv2_ttl.py")
  add_custom_command(TARGET ${lv2_target} POST_BUILD
    COMMAND Python3::Interpreter "${fixer}" "$<TARGET_FILE_DIR:${lv2_target}>"
    VERBATIM)
  get_target_property(copy_dir ${lv2_target} JUCE_PLUGIN_COPY_DIR)
  get_target_property(copies ${shared_code_target} JUCE_COPY_PLUGIN_AFTER_BUILD)
  if(copies AND copy_dir)
    add_custom_command(TARGET ${lv2_target} POST_BUILD
      COMMAND Python3::Interpreter "${fixer}" "${copy_dir}/$<TARGET_FILE_BASE_NAME:${lv2_target}>.lv2"
      VERBATIM)
  endif()
endfunction()
