#pragma once

#include <juce_core/juce_core.h>

// The editor's named colours (ARGB), shared by every widget that paints them.
namespace Palette
{
constexpr juce::uint32 kAmber = 0xffe9b94d;
constexpr juce::uint32 kCream = 0xfff7f3eb;
constexpr juce::uint32 kLilac = 0xffaa77d9;
constexpr juce::uint32 kMuted = 0xffb0a3ad;
constexpr juce::uint32 kPink = 0xffef45a0;
constexpr juce::uint32 kPurple = 0xff8b4ec4;
constexpr juce::uint32 kOrange = 0xfff5793a;
// The window's background and the darker panels set into it.
constexpr juce::uint32 kBackground = 0xff180d17;
constexpr juce::uint32 kPanel = 0xff0f070e;

// The colour with its alpha byte replaced (not multiplied).
constexpr juce::uint32 withAlpha(juce::uint32 argb, juce::uint8 alpha)
{
    return (argb & 0x00ffffffu) | (static_cast<juce::uint32>(alpha) << 24);
}

constexpr juce::uint32 kHoverFrame = withAlpha(kAmber, 0x99);
} // namespace Palette
