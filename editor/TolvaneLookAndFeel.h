#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark, hand-drawn style of the stock widgets: selector combos and their menus, rotary knobs.
class TolvaneLookAndFeel : public juce::LookAndFeel_V4
{
  public:
    // The colours that the combos, menus, seed field and buttons read; set by the view before any control.
    static void applyColourScheme(juce::LookAndFeel& lookAndFeel);

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
