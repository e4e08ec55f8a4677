#include "PluginEditor.h"

namespace
{
// The gain-reduction meter spans +1.25 dB at its top edge to -15 dB at its
// bottom; the scale texts line up with it.
const kellwyn::dynamics::DynamicsEditorStyle veskStyle {
    380, 0xffcecbb9, "VESK", 42, 0.9f, 0.25f, 0.95f, "Reduction", { { "0db", 68 }, { "-3", 100 }, { "-6", 132 }, { "-9", 163 }, { "-12", 194 } }, 50
};
} // namespace

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : DynamicsEditor (p, parameters, veskStyle),
      thresholdAttachment (parameters, "threshold", thresholdSlider),
      highPassAttachment (parameters, "highpasshz", highPassSlider),
      depthAttachment (parameters, "depth", depthSlider)
{
    for (auto* knob : std::initializer_list<juce::Component*> { &thresholdSlider, &highPassSlider, &depthSlider })
        addAndMakeVisible (knob);

    setSize (veskStyle.width, editorHeight);
}

void VeskAudioProcessorEditor::resized()
{
    DynamicsEditor::resized();
    placeKnobs (centre, { &highPassSlider, &thresholdSlider, &depthSlider });
}
