#pragma once

#include "PluginProcessor.h"
#include "kit/gui/Buttons.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/LookAndFeel.h"
#include "kit/gui/Sliders.h"

/** Zanthe's fixed 280 x 280 window: the trim fader, the high-pass and the
    low-pass controls in three panels under a title strip, and the host track
    at the bottom. */
class ZantheAudioProcessorEditor : public kellwyn::EditorBase
{
public:
    ZantheAudioProcessorEditor (ZantheAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Colour getBackgroundColour() const override { return juce::Colour (backgroundColour); }

    static constexpr int editorWidth = 280, editorHeight = 280;
    static constexpr juce::uint32 backgroundColour = 0xff20364b;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // First, so that the look and feel outlives every widget.
    juce::SharedResourcePointer<kellwyn::DefaultLookAndFeel> lookAndFeel;

    // Each attachment follows its widget, so it is destroyed first.
    kellwyn::dbLinearSlider trimSlider { "Adjusts level from -12db to +12db." };
    SliderAttachment trimAttachment;
    kellwyn::RotarySlider highPassSlider { "HiPass kHz", "Sets the high pass frequency.\nDefault is 100hz (0.100)." };
    SliderAttachment highPassAttachment;
    kellwyn::RotarySlider lowPassSlider { "LoPass Kkz", "Sets the low pass frequency.\nDefault is 20,000hz (20.0)." };
    SliderAttachment lowPassAttachment;
    kellwyn::RotarySlider highPassQSlider { "HiPass Q", "Sets the Q of the high pass filter.\nDefault is 1.0." };
    SliderAttachment highPassQAttachment;
    kellwyn::RotarySlider lowPassQSlider { "LoPass Q", "Sets the Q of the low pass filter.\nDefault is 1.0." };
    SliderAttachment lowPassQAttachment;
    kellwyn::ToggleTextButton lowPassButton { "Enabled", "Disabled", "Enables of disables the low pass filter.\nDefault is disabled." };
    ButtonAttachment lowPassButtonAttachment;
    kellwyn::ToggleTextButton highPassButton { "Enabled", "Disabled", "Enables or disables the high pass filter.\nDefault is enabled." };
    ButtonAttachment highPassButtonAttachment;
    kellwyn::InformationButton<ZantheAudioProcessor> infoButton;

    static constexpr int rotarySize = 60;
    static constexpr int buttonWidth = 66, buttonHeight = 20;
    static constexpr int trimWidth = 56, trimHeight = 200;

    juce::Rectangle<int> area, titleArea;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZantheAudioProcessorEditor)
};
