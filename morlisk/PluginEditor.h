#pragma once

#include "GainReductionMeter.h"
#include "PluginProcessor.h"
#include "kit/dynamics/DynamicsEditor.h"

/** Morlisk's fixed 380 x 420 window on a dark blue background: input and
    output meters above their gain faders on the left and right; in the middle
    the gain meter with its scale, the detection mode, the threshold, ratio and
    articulation knobs and the automation selector; the bypass, help and
    information buttons in the title strip and the host track at the bottom. */
class MorliskAudioProcessorEditor
    : public kellwyn::dynamics::DynamicsEditor<MorliskAudioProcessor, kellwyn::morlisk::GainReductionMeter>
{
public:
    MorliskAudioProcessorEditor (MorliskAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    kellwyn::dbRotarySlider thresholdSlider { "Threshold", "Sets the threshold for compression." };
    SliderAttachment thresholdAttachment;
    kellwyn::dbRotarySlider articulateSlider { "Articulate", "Sets the articulation level relative to the threshold." };
    SliderAttachment articulateAttachment;
    kellwyn::RotarySlider ratioSlider { "Ratio", "Sets the compression ratio." };
    SliderAttachment ratioAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorliskAudioProcessorEditor)
};
