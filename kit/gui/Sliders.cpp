#include "kit/gui/Sliders.h"

namespace kellwyn
{
RotarySlider::RotarySlider (const juce::String& name, const juce::String& tooltip)
    : RotarySlider (name, tooltip, 48)
{
}

RotarySlider::RotarySlider (const juce::String& name, const juce::String& tooltip, int textBoxWidth)
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (TextBoxBelow, false, textBoxWidth, 20);
    setTooltip (tooltip);

    // The label moves to the slider's parent once the slider has one, and
    // follows the slider's bounds and visibility from there.
    addAndMakeVisible (nameLabel);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::yellow);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.attachToComponent (this, false);
}

dbRotarySlider::dbRotarySlider (const juce::String& name, const juce::String& tooltip)
    : RotarySlider (name, tooltip, 54)
{
}

double dbRotarySlider::getValueFromText (const juce::String& text) { return gainFromDecibelText (text); }
juce::String dbRotarySlider::getTextFromValue (double value) { return decibelText (value, 2); }

dbLinearSlider::dbLinearSlider (const juce::String& tooltip)
{
    setSliderStyle (LinearVertical);
    setTextBoxStyle (TextBoxAbove, false, 56, 20);
    setTooltip (tooltip);
}

double dbLinearSlider::getValueFromText (const juce::String& text) { return gainFromDecibelText (text); }
juce::String dbLinearSlider::getTextFromValue (double value) { return decibelText (value, 1); }

PanSlider::PanSlider (const juce::String& tooltip)
{
    setSliderStyle (LinearHorizontal);
    setTextBoxStyle (TextBoxAbove, false, 56, 20);
    setTooltip (tooltip);
}

HorizontalSlider::HorizontalSlider (juce::Slider::TextEntryBoxPosition textBoxPosition, bool showDecibels)
    : showsDecibels (showDecibels)
{
    setSliderStyle (LinearHorizontal);
    setTextBoxStyle (textBoxPosition, false, 100, 40);
    setColour (textBoxBackgroundColourId, juce::Colour (0xff333333));
    setColour (textBoxTextColourId, juce::Colours::yellow);
}

double HorizontalSlider::getValueFromText (const juce::String& text)
{
    return showsDecibels ? gainFromDecibelText (text) : text.getDoubleValue();
}

juce::String HorizontalSlider::getTextFromValue (double value)
{
    return showsDecibels ? decibelText (value, 2) : juce::String (value);
}
} // namespace kellwyn
