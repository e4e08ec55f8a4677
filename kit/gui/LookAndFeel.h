#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kellwyn
{
/** The suite's slider drawing: rotary knobs with a value arc and a red
    pointer, vertical faders in a bevelled slot, horizontal sliders on a black
    rail. Everything else keeps the V3 look. */
class SliderLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    static constexpr juce::uint32 trackColour = 0xff0a1818;
    static constexpr juce::uint32 bevelTopLeftColour = 0xff050c0c;
    static constexpr juce::uint32 bevelBottomRightColour = 0xff4d5555;
    static constexpr juce::uint32 thumbShadowColour = 0x80000000;
};

/** Makes SliderLookAndFeel the default look and feel of every component while
    it lives. Editors hold it through a juce::SharedResourcePointer declared as
    their first member, so the first editor to open creates it and the last to
    close removes it. */
struct DefaultLookAndFeel
{
    DefaultLookAndFeel();
    ~DefaultLookAndFeel();

    SliderLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
};

/** Black for a bright colour, white for a dark one, so that text stays legible
    on it: perceived brightness sqrt(0.241 R^2 + 0.691 G^2 + 0.068 B^2), with
    R, G, B in 0..1, of 0.5 or more counts as bright. */
juce::Colour contrastingTextColour (juce::Colour background);
} // namespace kellwyn
