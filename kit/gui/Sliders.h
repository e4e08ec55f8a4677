#pragma once

#include "kit/ValueText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kellwyn
{
/** A knob with its name above it and its value in an editable box below. */
class RotarySlider : public juce::Slider
{
public:
    RotarySlider (const juce::String& name, const juce::String& tooltip);

    juce::Label nameLabel;

protected:
    RotarySlider (const juce::String& name, const juce::String& tooltip, int textBoxWidth);
};

/** A RotarySlider for a linear gain, shown and typed in decibels with two decimals. */
class dbRotarySlider : public RotarySlider
{
public:
    dbRotarySlider (const juce::String& name, const juce::String& tooltip);

    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;
};

/** A vertical fader for a linear gain, shown and typed in decibels with one decimal. */
class dbLinearSlider : public juce::Slider
{
public:
    explicit dbLinearSlider (const juce::String& tooltip);

    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;
};

/** A horizontal slider with its value above it. */
class PanSlider : public juce::Slider
{
public:
    explicit PanSlider (const juce::String& tooltip);
};

/** A horizontal slider with a large yellow-on-grey value box, in decibels or
    as the plain value. */
class HorizontalSlider : public juce::Slider
{
public:
    HorizontalSlider (juce::Slider::TextEntryBoxPosition, bool showsDecibels);

    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;

    const bool showsDecibels;
};
} // namespace kellwyn
