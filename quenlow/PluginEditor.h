#pragma once

#include "PluginProcessor.h"
#include "kit/gui/Buttons.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/LookAndFeel.h"
#include "kit/gui/Sliders.h"

/** Quenlow's fixed 260 x 380 window: the pan slider across the top of a
    panel, the volume fader below it, and the host track at the bottom. */
class QuenlowAudioProcessorEditor : public kellwyn::EditorBase
{
public:
    QuenlowAudioProcessorEditor (QuenlowAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Colour getBackgroundColour() const override { return juce::Colour (backgroundColour); }

    static constexpr int editorWidth = 260, editorHeight = 380;
    static constexpr juce::uint32 backgroundColour = 0xff405060;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // First, so that the look and feel outlives every widget.
    juce::SharedResourcePointer<kellwyn::DefaultLookAndFeel> lookAndFeel;

    // Each attachment follows its widget, so it is destroyed first.
    kellwyn::PanSlider panSlider { "Sets pan position using the Haas Effect." };
    SliderAttachment panAttachment;
    kellwyn::dbLinearSlider volumeSlider { "Controls the volume." };
    SliderAttachment volumeAttachment;
    kellwyn::InformationButton<QuenlowAudioProcessor> infoButton;

    static constexpr int panWidth = 200, panHeight = 40;
    static constexpr int volumeWidth = 56, volumeHeight = 200;

    juce::Rectangle<int> area, titleArea;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowAudioProcessorEditor)
};
