#pragma once

#include <juce_core/juce_core.h>

// The editor's named colours (ARGB), shared by every widget that paints them.
namespace Palette
{
constexpr juce::uint32 kAmber = 0xffe9b94d;
constexpr juce::uint32 kCream = 0xfff7f3eb;
constexpr juce::uint32 kHoverFrame = 0x99e9b94d;
constexpr juce::uint32 kLilac = 0xffaa77d9;
constexpr juce::uint32 kMuted = 0xffb0a3ad;
constexpr juce::uint32 kPink = 0xffef45a0;
constexpr juce::uint32 kPurple = 0xff8b4ec4;
} // namespace Palette
