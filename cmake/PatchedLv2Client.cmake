include(${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClient.cmake)

# Debian's JUCE 7.0.5 LV2 client takes the musical position only from time:beat, which Ardour and jalv do not
# send, and forgets it at the start of every cycle; its cleanup frees the processor on the host's thread while
# a timer callback may be running on the message thread; its state restore decodes a damaged state text
# without a check; its parameters are patch properties that Ardour neither shows nor saves. The LV2 wrapper
# compiles a patched copy of that one source: lv2/juce_LV2_Client.patch, whose play head keeps the host's
# position in lv2/Lv2TransportClock.h, whose instance destroys the processor while it holds the message thread
# and whose restore refuses a damaged text, then lv2/juce_LV2_Client_parameter_ports.patch, which makes each
# parameter a control port (lv2/ParameterPorts.h).
function(tolvane_use_patched_lv2_client lv2_target)
  tolvane_use_patched_juce_client(LV2 LV2/juce_LV2_Client.cpp "${PROJECT_SOURCE_DIR}/lv2/juce_LV2_Client.patch"
                                  "${PROJECT_SOURCE_DIR}/lv2/juce_LV2_Client_parameter_ports.patch")
  target_include_directories(${lv2_target} PRIVATE "${PROJECT_SOURCE_DIR}/lv2")
endfunction()
