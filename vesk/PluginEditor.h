#pragma once

#include "PluginProcessor.h"
#include "kit/dynamics/DynamicsEditor.h"
#include "kit/dynamics/GainReductionMeter.h"

/** Vesk's fixed 380 x 420 window on a warm grey background: input and output
    meters above their gain faders on the left and right; in the middle the
    gain-reduction meter with its scale, the detection mode, the high-pass,
    threshold and depth knobs and the automation selector; the bypass, help
    and information buttons in the title strip and the host track at the
    bottom. */
class VeskAudioProcessorEditor
    : public kellwyn::dynamics::DynamicsEditor<VeskAudioProcessor, kellwyn::dynamics::GainReductionMeter<VeskAudioProcessor>>
{
public:
    VeskAudioProcessorEditor (VeskAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    kellwyn::dbRotarySlider thresholdSlider { "Threshold", "Sets the threshold for de-essing." };
    SliderAttachment thresholdAttachment;
    kellwyn::RotarySlider highPassSlider { "HiPass kHz", "Sets the high pass frequency. Default is 4.5Khz (4.5)." };
    SliderAttachment highPassAttachment;
    kellwyn::RotarySlider depthSlider { "Depth", "Sets the depth of the cut for plosives. Default is 3.0" };
    SliderAttachment depthAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessorEditor)
};
