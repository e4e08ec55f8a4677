#pragma once

#include "PluginProcessor.h"
#include "TransientBoostMeter.h"
#include "kit/dynamics/DynamicsEditor.h"

/** Trevane's fixed 360 x 420 window on a cool grey background: input and
    output meters above their gain faders on the left and right; in the
    middle the boost meter with its scale, the detection mode, the threshold
    and low-pass knobs and the automation selector; the bypass, help and
    information buttons in the title strip and the host track at the bottom. */
class TrevaneAudioProcessorEditor : public kellwyn::dynamics::DynamicsEditor<TrevaneAudioProcessor, TransientBoostMeter>
{
public:
    TrevaneAudioProcessorEditor (TrevaneAudioProcessor&, juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    kellwyn::dbRotarySlider thresholdSlider { "Threshold", "Sets the threshold for boost." };
    SliderAttachment thresholdAttachment;
    kellwyn::RotarySlider lowPassSlider { "LoPass kHz", "Sets the low pass frequency. Default is 20Khz (20.0)." };
    SliderAttachment lowPassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevaneAudioProcessorEditor)
};
