#pragma once

#include "GainReductionMeter.h"
#include "PluginProcessor.h"
#include "kit/dynamics/AutomationButtons.h"
#include "kit/dynamics/VUMeter.h"
#include "kit/gui/Buttons.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/LookAndFeel.h"
#include "kit/gui/Sliders.h"

/** Morlisk's fixed 380 x 420 window on a dark blue background: input and
    output meters above their gain faders on the left and right; in the middle
    the gain meter with its scale, the detection mode, the threshold, ratio and
    articulation knobs and the automation selector; the bypass, help and
    information buttons in the title strip and the host track at the bottom. */
class MorliskAudioProcessorEditor : public kellwyn::EditorBase
{
public:
    MorliskAudioProcessorEditor (MorliskAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int editorWidth = 380, editorHeight = 420;
    static constexpr juce::uint32 backgroundColour = 0xff004477;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // First, so that the look and feel outlives every widget.
    juce::SharedResourcePointer<kellwyn::DefaultLookAndFeel> lookAndFeel;

    // Each attachment follows its widget, so it is destroyed first.
    kellwyn::dbLinearSlider inputGainSlider { "Adjust input gain in the range of -12db to +12db" };
    SliderAttachment inputGainAttachment;
    kellwyn::dbLinearSlider outputGainSlider { "Adjust output gain in the range of -12db to +12db" };
    SliderAttachment outputGainAttachment;
    kellwyn::dbRotarySlider thresholdSlider { "Threshold", "Sets the threshold for compression." };
    SliderAttachment thresholdAttachment;
    kellwyn::dbRotarySlider articulateSlider { "Articulate", "Sets the articulation level relative to the threshold." };
    SliderAttachment articulateAttachment;
    kellwyn::RotarySlider ratioSlider { "Ratio", "Sets the compression ratio." };
    SliderAttachment ratioAttachment;
    kellwyn::ToggleTextButton modeButton { "Peak Avg", "RMS Avg", "Selects RMS average or Peak average processing." };
    ButtonAttachment modeAttachment;
    kellwyn::BypassTextButton<MorliskAudioProcessor> bypassButton;
    ButtonAttachment bypassAttachment;

    const int numInputs, numOutputs;
    kellwyn::dynamics::VUMeter<MorliskAudioProcessor> inputMeter, outputMeter;
    kellwyn::morlisk::GainReductionMeter gainReductionMeter;
    kellwyn::dynamics::AutomationButtons<MorliskAudioProcessor> automationButtons;
    kellwyn::HelpButton helpButton;
    kellwyn::InformationButton<MorliskAudioProcessor> infoButton;

    static constexpr int meterWidth = 56, gainMeterHeight = 170, levelMeterHeight = 130, faderHeight = 200;
    static constexpr int rotarySize = 60, buttonWidth = 66, buttonHeight = 20;

    juce::Rectangle<int> area, titleArea;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorliskAudioProcessorEditor)
};
