/*
 * Defines the processor's timer callback; its body does nothing on each tick.
 */
#include "PluginProcessor.h"

void TolvaneAudioProcessor::timerCallback() {}
