#pragma once

#include <map>
#include <string>

// The parameter values in a state that the LV2 plug-in saved, by parameter ID, in the parameters' own units.
// The host's Turtle text holds the plug-in's state as JUCE's block text ("<byte count>.<data>") of JUCE's
// binary XML, whose PARAM children carry the values. Throws std::runtime_error when the text holds no state.
std::map<std::string, double> savedParameterValues(const std::string& turtle);
